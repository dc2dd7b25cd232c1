#pragma once
#include "platform/scene/Behaviour.h"

// The menu scene's logic. For now it offers the three piece counts and starts
// the puzzle with the stored picture; the picture catalogue grows here.
class MainScene : public eng::Behaviour {
public:
    void Start() override;
    void Update() override;

    void SetSize(int size);
    void RunGameScene();
};

void RegisterMainScene();
