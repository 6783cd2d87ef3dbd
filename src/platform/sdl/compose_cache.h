// The X input method's Compose table kept parsed between starts: libX11 then
// maps a cache of it instead of parsing the locale's Compose file (half a
// megabyte of text) each time the window opens. Only the SDL backend uses it.
#pragma once

// Points libX11's Compose cache (XCOMPOSECACHE) at the player's cache
// directory, XDG_CACHE_HOME/wriggle/compose (a relative XDG_CACHE_HOME counts
// as unset, then HOME/.cache), made 0700 if missing. Leaves things alone when
// XCOMPOSECACHE is set, when HOME/.compose-cache (libX11's own choice) exists,
// and for root or a set-id run, which libX11 keeps no cache for. Called by
// OpenWindow before SDL starts its video, which opens the input method.
void UseComposeCache();
