/*
 * Works out the tray's column from plain positions, without moving anything itself. Membership is
 * decided by x against the edge and order by y, so the functions share no state; callers get back
 * indices into the vector they passed and apply the moves.
 */
#include "puzzle/rules/Tray.h"

#include <algorithm>

#include "puzzle/rules/LooseDepth.h"

namespace rules {
namespace {

constexpr float FAR_AWAY = 1000;  // the nearest-piece search starts here

}  // namespace

bool InTray(eng::Vec3 position, float edge) { return position.x > edge; }

float SlotPitch(float tallest, float trayScale) { return tallest * trayScale + SLOT_GAP; }

eng::Vec3 SlotPosition(float columnX, float viewTop, float pitch, int index) {
    // The first slot sits a whole pitch below the top: with a top of 5 and a pitch of 1, slots 0
    // and 2 are at 4 and 2.
    return {columnX, (viewTop - pitch) - pitch * static_cast<float>(index), depth::REST};
}

float ScrollLength(float pitch, int count, float viewHeight) {
    // The extra pitch is the space above slot 0: 12 pieces at pitch 1 in a view 10 high give 3.
    return pitch * static_cast<float>(count + 1) - viewHeight;
}

float ScrollStep(float wheel, float arrow, float offset, float length) {
    if (wheel == 0 && arrow == 0) return 0;
    // At offset -0.05 and length 3, a wheel of 0.2 alone gives 0, but together with an arrow of
    // -0.1 it gives 0.1.
    if (wheel > 0 && offset < 0 && arrow == 0) return 0;
    if (wheel < 0 && offset > length && arrow == 0) return 0;
    if (arrow > 0 && offset < 0) return 0;
    if (arrow < 0 && offset > length) return 0;
    return wheel + arrow;
}

std::vector<size_t> TrayOrder(const std::vector<eng::Vec3>& positions, float edge) {
    std::vector<size_t> order;
    for (size_t i = 0; i < positions.size(); ++i)
        if (InTray(positions[i], edge)) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return positions[a].y > positions[b].y; });
    return order;
}

std::vector<size_t> CloseGap(const std::vector<TrayPiece>& pieces, float edge, float slotY) {
    std::vector<size_t> moveUp;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TrayPiece& piece = pieces[i];
        // A piece at full scale is skipped even when its x lies in the tray.
        if (piece.scale >= 1.0f || piece.held) continue;
        if (InTray(piece.position, edge) && piece.position.y < slotY) moveUp.push_back(i);
    }
    return moveUp;
}

Opening OpenGap(const std::vector<TrayPiece>& pieces, float edge, eng::Vec3 drop, float pitch, eng::Vec3 emptySlot) {
    Opening opening{emptySlot, {}};
    float best = FAR_AWAY;
    bool found = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const eng::Vec3 q = pieces[i].position;
        // With a drop at y 2 and a pitch of 1, pieces below 2.15 make way.
        if (pieces[i].held || !InTray(q, edge) || q.y >= drop.y + DROP_TOLERANCE * pitch) continue;
        const float dist = glm::distance(drop, q);
        if (dist < best) {
            best = dist;
            // The slot is where this piece stands now; it is also in `moveDown`, which frees the
            // place.
            opening.slot = q;
            found = true;
        }
        opening.moveDown.push_back(i);
    }
    if (found) return opening;
    // Nothing lies below, so the nearest piece above sets the slot, and `moveDown` stays empty.
    for (const TrayPiece& piece : pieces) {
        const eng::Vec3 q = piece.position;
        if (piece.held || !InTray(q, edge) || q.y <= drop.y) continue;
        const float dist = glm::distance(drop, q);
        if (dist < best) {
            best = dist;
            opening.slot = {q.x, q.y - pitch, q.z};
        }
    }
    return opening;
}

}  // namespace rules

