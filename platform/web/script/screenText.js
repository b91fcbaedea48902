// The screen's text for screen readers: the picture is named after the screen it shows, and a
// visually hidden live region says each new screen's text, then each line as the program
// finishes it (the console decides when: host/ScreenText.h). The region keeps only its last
// lines, so that it never grows through a lesson.
const KEPT = 40;

// `picture`: the canvas (role="img"); `region`: the live region; `untitled()`: the name of a
// screen without a heading of its own (the program's title).
export function createScreenText({ document, picture, region, untitled }) {
  let afterNext = [];
  // Lines kept back until release(): the page's first text is laid out after its first picture.
  let held = [];

  function add(lines) {
    if (held) {
      held = held.concat(lines).slice(-KEPT);
      return;
    }
    lines.forEach((line) => {
      const p = document.createElement('p');
      p.textContent = line;
      region.appendChild(p);
    });
    while (region.childElementCount > KEPT) region.firstElementChild.remove();
  }

  return {
    // What the program's screen shows now (the import poplab_screen_text).
    told(newScreen, title, lines) {
      if (newScreen) {
        picture.setAttribute('aria-label', title || untitled());
        region.replaceChildren();
        if (held) held = [];
      }
      add(lines);
      const later = afterNext;
      afterNext = [];
      add(later);
    },
    // The page's own words: now, or once the program has said what it is saying.
    say(text) { add([text]); },
    sayAfterNext(text) { afterNext.push(text); },
    release() {
      const lines = held || [];
      held = null;
      add(lines);
    },
  };
}
