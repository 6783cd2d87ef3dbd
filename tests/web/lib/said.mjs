// What the page's live region (#say) reads out, as the browser tests record
// it: every phrase from the page's start, in window.said.

// An init script (addInitScript): each phrase the live region takes is
// pushed onto window.said.
export function recordSaid() {
  window.said = [];
  document.addEventListener('DOMContentLoaded', () => {
    const region = document.getElementById('say');
    new MutationObserver(() => {
      if (region.textContent) window.said.push(region.textContent);
    }).observe(region, {childList: true, subtree: true, characterData: true});
  });
}
