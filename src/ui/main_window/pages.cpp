/*
 * Maps a tab index, a PageIndex value, to its caption, its icon name and its page widget. The
 * three switches follow the same tab order, and an index outside 0 to 3 gives an empty string or a
 * null page.
 */
#include "ui/main_window/pages.h"

#include "ui/create_video/create_video_page.h"
#include "ui/effects/effects_page.h"
#include "ui/music/music_page.h"
#include "ui/photos/photos_page.h"

#include <QObject>

namespace pictavo {

QString pageCaption(int index)
{
    // Captions go through QObject::tr so that a translation can replace them; icon names never
    // change.
    switch (index) {
    case kPhotosPage:
        return QObject::tr("Photos");
    case kEffectsPage:
        return QObject::tr("Effects");
    case kMusicPage:
        return QObject::tr("Music");
    case kCreateVideoPage:
        return QObject::tr("Create video");
    default:
        return QString();
    }
}

QString pageIconName(int index)
{
    switch (index) {
    case kPhotosPage:
        return QStringLiteral("tab-photos");
    case kEffectsPage:
        return QStringLiteral("tab-effects");
    case kMusicPage:
        return QStringLiteral("tab-music");
    case kCreateVideoPage:
        return QStringLiteral("tab-create-video");
    default:
        return QString();
    }
}

Page* createProgramPage(int index, ProjectSession& session, QWidget* parent)
{
    // Every page gets the same session. Page keeps only a reference to it, so the session must
    // outlive the pages.
    switch (index) {
    case kPhotosPage:
        return new PhotosPage(session, parent);
    case kEffectsPage:
        return new EffectsPage(session, parent);
    case kMusicPage:
        return new MusicPage(session, parent);
    case kCreateVideoPage:
        return new CreateVideoPage(session, parent);
    default:
        return nullptr;
    }
}

} // namespace pictavo
