/*
 * Raises a ghost into its block and spreads its hands, then leaves it standing there. Create
 * builds it hidden, and ShowGhostForResults can be called again for each result, since it first
 * restores the starting pose.
 */
#include "play/anonymous/AnonymousShowGhostResult.h"

#include "engine/Engine.h"
#include "engine/components/RectMask.h"
#include "play/anonymous/AnonymousLook.h"

using namespace engine;

namespace {
constexpr double GHOST_HEIGHT = 380;
} // namespace

AnonymousShowGhostResult* AnonymousShowGhostResult::Create(Element* parent, const QString& name) {
    Element* root = parent->AddChild(name);
    root->Stretch();
    // Clips the ghost to the block, so it comes up from behind the lower edge.
    root->AddComponent<RectMask>();
    root->SetActive(false);
    auto* ghost = root->AddComponent<AnonymousShowGhostResult>();
    anonymouslook::GhostParts parts = anonymouslook::BuildGhost(root, QStringLiteral("rectGhostParent"), GHOST_HEIGHT);
    ghost->rectGhostParent = parts.ghost;
    // Base and pivot lie on the block's floor, so the rise ends at y 0 with the ghost standing on
    // it.
    ghost->rectGhostParent->SetAnchors({0.5, 0}, {0.5, 0});
    ghost->rectGhostParent->SetPivot({0.5, 0});
    ghost->rectHandLeft = parts.handLeft;
    ghost->rectHandRight = parts.handRight;
    return ghost;
}

// The pose is reset before the engine check, so without an engine the ghost is shown with tucked,
// masked hands and does not move.
void AnonymousShowGhostResult::ShowGhostForResults() {
    GetElement()->SetActive(true);
    rectGhostParent->SetActive(true);
    // Hands tucked in behind their masks again, as the ghost was drawn.
    rectHandLeft->SetRotationZ(anonymouslook::HAND_TUCKED_ANGLE);
    rectHandRight->SetRotationZ(-anonymouslook::HAND_TUCKED_ANGLE);
    anonymouslook::SetHandMask(rectHandLeft, true);
    anonymouslook::SetHandMask(rectHandRight, true);
    Engine* engine = GetEngine();
    if (!engine) return;
    WeakRef<AnonymousShowGhostResult> self(this);
    engine->TweenManager().AnchorPosY(rectGhostParent, 0, RISE_SECONDS).From(RISE_FROM_Y).OnComplete([self] {
        // The ghost may be destroyed during the rise, so the callback asks the weak reference
        // first.
        AnonymousShowGhostResult* ghost = self.Get();
        if (!ghost) return;
        // The masks come off before the arms turn; left on, they would keep trimming the palms of
        // the spread hands.
        anonymouslook::SetHandMask(ghost->rectHandLeft, false);
        anonymouslook::SetHandMask(ghost->rectHandRight, false);
        Tweens& tweens = ghost->GetEngine()->TweenManager();
        tweens.Rotate(ghost->rectHandLeft, 0, HANDS_SECONDS);
        tweens.Rotate(ghost->rectHandRight, 0, HANDS_SECONDS);
    });
}
