#pragma once

// Everything a user can see of a project or a video shows, as text, photos and slideshows named
// by identity: the session tests compare it before and after commands, undo and redo.

#include "model/project.h"

#include <sstream>
#include <string>

namespace pictavo::test {

inline std::string projectText(const Project& project)
{
    std::ostringstream out;
    out << "current=" << project.currentSlideshow() << " frames=" << project.totalFrames()
        << " size=" << project.estimatedSizeMB()
        << " defaults=" << project.defaults().effect.displaySeconds << "/"
        << project.defaults().effect.transitionSeconds << "/"
        << project.defaults().effect.imageEffectMode << " loop=" << project.preferences().loopAudio
        << "\n";
    for (int s = 0; s < project.slideshowCount(); ++s) {
        const Slideshow& show = *project.slideshow(s);
        out << "#" << show.id() << " [" << show.index() << "] " << show.name()
            << " cover=" << show.coverIndex() << " frames=" << show.totalFrames()
            << " yuv=" << show.yuvPath() << "\n";
        for (int p = 0; p < show.photoCount(); ++p) {
            const PhotoItem& photo = *show.photo(p);
            const PhotoEffect& effect = photo.settings.effect;
            out << "  #" << photo.id << " " << photo.workingPath << " start=" << photo.startSeconds
                << " t=" << effect.transitionType() << ":" << effect.transition->first() << ":"
                << effect.transition->second() << " ts=" << effect.transitionSeconds
                << " ds=" << effect.displaySeconds << " m=" << effect.imageEffectId << "/"
                << effect.imageEffectMode << " edits=" << photo.edits.size() << "\n";
        }
        for (const AudioTrack& track : show.music())
            out << "  music " << track.name << " @" << track.startSeconds << "\n";
    }
    return out.str();
}

} // namespace pictavo::test
