#pragma once

// Tells the engine about every logic class of the game and its handlers.
void RegisterGameTypes();
