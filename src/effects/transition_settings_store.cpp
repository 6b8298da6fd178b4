/*
 * Holds one owned TransitionSettings per picking position, plus the cover paths built once at
 * construction. Defaults come from createDefault for each position's type, and copies clone every
 * entry. readXml replaces the set only when the whole EFFECT_SETS element checks out; otherwise it
 * falls back to the defaults. writeXml writes the entries in position order.
 */
#include "effects/transition_settings_store.h"

#include "core/xml_document.h"

namespace pictavo {
TransitionSettingsStore::TransitionSettingsStore()
{
    coverPaths_.reserve(kTemplateCount);
    for (int position = 0; position < kTemplateCount; ++position)
        coverPaths_.push_back(coverPath(position));
    resetToDefaults();
}

TransitionSettingsStore::TransitionSettingsStore(const TransitionSettingsStore& other)
    : coverPaths_(other.coverPaths_)
{
    templates_.reserve(other.templates_.size());
    for (const auto& entry : other.templates_)
        templates_.push_back(entry ? entry->clone() : nullptr);
}

TransitionSettingsStore& TransitionSettingsStore::operator=(const TransitionSettingsStore& other)
{
    if (this != &other) {
        // Building the full copy first means a clone that throws leaves this store unchanged.
        TransitionSettingsStore copied(other);
        coverPaths_ = std::move(copied.coverPaths_);
        templates_ = std::move(copied.templates_);
    }
    return *this;
}

void TransitionSettingsStore::resetToDefaults()
{
    templates_.clear();
    for (int position = 0; position < kTemplateCount; ++position)
        templates_.push_back(
            TransitionSettings::createDefault(transitionTypeAtPickPosition(position)));
}

TransitionSettings* TransitionSettingsStore::templateAt(int position)
{
    // Bounded by the actual vector size, so an out-of-range position yields nullptr instead of
    // indexing past the end.
    if (position < 0 || position >= templateCount())
        return nullptr;
    return templates_[position].get();
}

const TransitionSettings* TransitionSettingsStore::templateAt(int position) const
{
    if (position < 0 || position >= templateCount())
        return nullptr;
    return templates_[position].get();
}

std::string TransitionSettingsStore::coverPathAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(coverPaths_.size()))
        return {};
    return coverPaths_[position];
}

bool TransitionSettingsStore::editTemplate(int position)
{
    TransitionSettings* value = templateAt(position);
    // Short-circuit: edit is never called when the position is invalid.
    return value && value->edit();
}

bool TransitionSettingsStore::readXml(XmlDocument& document)
{
    if (!document.findElement(kTransitionStoreElement)) {
        resetToDefaults();
        return false;
    }
    // Read everything first and take it over only when the whole set is sound, so a damaged
    // file never leaves a hole, a repeated template or a template out of place.
    std::vector<std::unique_ptr<TransitionSettings>> read;
    bool sound = true;
    if (document.enterElement()) {
        while (sound && document.findElement()) {
            auto value = TransitionSettings::createFromXml(document);
            // The position is the index this entry would take. For example, the third entry read
            // has position 2 and must be of type transitionTypeAtPickPosition(2).
            const int position = static_cast<int>(read.size());
            if (!value || position >= kTemplateCount ||
                value->type() != transitionTypeAtPickPosition(position))
                sound = false;
            else
                read.push_back(std::move(value));
        }
        // This runs even when the loop stopped early, so the cursor returns to EFFECT_SETS.
        document.leaveElement();
    }
    // A file with too few entries is rejected as well.
    if (!sound || static_cast<int>(read.size()) != kTemplateCount) {
        resetToDefaults();
        return false;
    }
    templates_ = std::move(read);
    return true;
}

bool TransitionSettingsStore::writeXml(XmlDocument& document) const
{
    if (!document.addElement(kTransitionStoreElement) || !document.enterElement())
        return false;
    bool written = true;
    for (const auto& value : templates_) {
        if (!value->writeXml(document)) {
            written = false;
            break;
        }
    }
    // leaveElement is evaluated first, so it runs even after a failed write.
    return document.leaveElement() && written;
}

} // namespace pictavo
