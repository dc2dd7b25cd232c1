#pragma once

// The few pictures the game ships with (resources/Starter, listed in
// Starter/starter.json). A category whose feed was never cached gets a feed of
// them, and the pictures go into the picture cache, both through the caches'
// own writers: the menu's offline path then shows a full grid at once, and the
// first feed a server answers replaces it as any newer feed does. Pictures are
// named as the content server in use would name them, so the same picture from
// it keeps its key, and with it its best times.
inline constexpr const char* STARTER_SET_LIST = "Starter/starter";
inline constexpr int STARTER_SET_CATEGORIES = 5;  // "My pictures" has no feed to seed

// Seeds every category that has no cached feed; the number of categories seeded.
int SeedStarterSet();
