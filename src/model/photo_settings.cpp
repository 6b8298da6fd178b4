/*
 * Gives PhotoEffect copy semantics over its owned transition object, and carries the project's
 * defaults into a photo's settings. Copy construction, copy assignment and setTransition clone the
 * source's transition or put a default Alpha transition in place of a null one. Moves simply hand
 * over the pointer. Equality compares transitions by type and first and second parameters, not by
 * object. copyFrom is the path from the defaults to a photo: it derives the motion effect from the
 * mode, builds the transition with the source as a template, and clears fine timing.
 */
#include "model/photo_settings.h"

namespace pictavo {

PhotoEffect::PhotoEffect() : transition(TransitionSettings::createDefault(kTransitionAlpha))
{
}

PhotoEffect::PhotoEffect(const PhotoEffect& other)
    : transition(other.transition ? other.transition->clone()
                                  : TransitionSettings::createDefault(kTransitionAlpha)),
      transitionSeconds(other.transitionSeconds), imageEffectId(other.imageEffectId),
      displaySeconds(other.displaySeconds), imageEffectMode(other.imageEffectMode),
      fineFrames(other.fineFrames)
{
}

PhotoEffect& PhotoEffect::operator=(const PhotoEffect& other)
{
    if (this != &other) {
        // setTransition clones, so the two effects never share one transition object.
        setTransition(other.transition.get());
        transitionSeconds = other.transitionSeconds;
        imageEffectId = other.imageEffectId;
        displaySeconds = other.displaySeconds;
        imageEffectMode = other.imageEffectMode;
        fineFrames = other.fineFrames;
    }
    return *this;
}

void PhotoEffect::setTransition(const TransitionSettings* settings)
{
    transition = settings ? settings->clone() : TransitionSettings::createDefault(kTransitionAlpha);
}

bool PhotoEffect::operator==(const PhotoEffect& other) const
{
    // Two null transitions are equal, and one null against one set is unequal. Otherwise the
    // comparison is by value, never by address.
    const bool sameTransition = transition == nullptr || other.transition == nullptr
                                    ? transition == other.transition
                                    : transition->type() == other.transition->type() &&
                                          transition->first() == other.transition->first() &&
                                          transition->second() == other.transition->second();
    return sameTransition && transitionSeconds == other.transitionSeconds &&
           imageEffectId == other.imageEffectId && displaySeconds == other.displaySeconds &&
           imageEffectMode == other.imageEffectMode && fineFrames == other.fineFrames;
}

TransitionType PhotoEffect::transitionType() const
{
    // A moved-from effect holds no transition and reports Alpha.
    return transition ? transition->type() : kTransitionAlpha;
}

void PhotoSettings::copyFrom(const PhotoSettings& source)
{
    videoStandard = source.videoStandard;
    tempFolder = source.tempFolder;
    outputFolder = source.outputFolder;
    effect.transitionSeconds = source.effect.transitionSeconds;
    effect.displaySeconds = source.effect.displaySeconds;
    effect.imageEffectMode = source.effect.imageEffectMode;
    // The id is derived from the mode rather than copied, so a mode that draws its effect can give
    // this photo a different id from the source's.
    effect.imageEffectId = imageEffectForMode(source.effect.imageEffectMode);
    effect.fineFrames = 0; // new durations: whole seconds again
    // createFromTemplate is used rather than clone, so the photo gets a value made from the source
    // and not an exact copy of it.
    if (source.effect.transition)
        effect.transition = TransitionSettings::createFromTemplate(*source.effect.transition);
    else
        effect.transition = TransitionSettings::createDefault(kTransitionAlpha);
}

} // namespace pictavo
