// The words on the page, inside the browser backend: the text layer
// (text_layer.h) handed to the page's words module (words.js) whenever it
// changed, so that the page can show it in readable type and read it out.
#pragma once

// Hands the text layer to the page when it changed since it was last handed;
// called by BackendShow after each frame put on the canvas.
void HandWords();
