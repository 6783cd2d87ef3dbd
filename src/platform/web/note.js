// The page's note: a plain message at the foot of the page (#page-note) for
// a while, told by the tool bar and by the player's files.
let timer = 0;

export function note(text) {
  const box = document.getElementById('page-note');
  box.textContent = text;
  box.hidden = false;
  clearTimeout(timer);
  timer = setTimeout(() => {
    box.hidden = true;
  }, 30000);
}
