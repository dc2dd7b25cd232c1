// The two motion tasks every other part of the scene starts.
#include "platform/scene/SceneObject.h"
#include "platform/task/Motion.h"
#include "puzzle/GameScene.h"

using namespace eng;

// Passes motions on to the platform's tasks; a change of place is noted first, so a save made
// midway stores where the piece is going, not where it happens to be.
Task GameScene::MoveTo(Handle piece, Vec3 position, float duration) {
    NoteMove(piece, position, duration);
    return MovePosition(piece, position, duration);
}

Task GameScene::SlideBy(Handle piece, Vec3 offset, float duration) {
    if (piece) NoteMove(piece, piece->Position() + offset, duration);
    return ShiftPosition(piece, offset, duration);
}

Task GameScene::ScaleTo(Handle piece, float endScale, float duration) { return ScaleUniform(piece, endScale, duration); }
