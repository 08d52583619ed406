/*
 * Uses up the HasComeBack flag that restartGame sets, then swaps the intro object for the main
 * camera; with the flag at 0 both stay as they are.
 */
#include "flow/check_video_playback.h"

#include "common/saved_keys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk {

void CheckVideoPlayback::start() {
    PreferenceStore& p = engine().prefs();
    if (p.getInt(keys::HasComeBack, defaults::HasComeBack) == 0) return;
    p.setInt(keys::HasComeBack, 0);
    GameObject* self = gameObject();
    self->setActive(false);
    if (GameObject* cam = mainCam.get()) cam->setActive(true);
    scene().destroy(self);
}

}  // namespace vk
