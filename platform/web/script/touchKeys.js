// On-screen keys, for a touch screen without a keyboard: the keys the running program asks
// for, as big buttons beside or under the picture. A tap is a key press, through the same queue
// as a typed key. They show by themselves on a touch screen (or with the first touch); the
// bar's control shows or hides them anywhere, and the browser remembers that.
import { tappedKey } from './keyboard.js';

const REMEMBERED = 'poplab.keys';

// `keySets`: each set's keys as [code, key, label]; `keyDown` the queue's; `changed()` lays the
// page out anew.
export function createTouchKeys({ window, keysBox, keysToggle, keySets, keyDown, changed }) {
  const document = window.document;
  function remembered() {
    try { return window.localStorage.getItem(REMEMBERED); } catch (e) { return null; }
  }
  function remember(value) {
    try { window.localStorage.setItem(REMEMBERED, value); } catch (e) { /* not kept */ }
  }
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  // The choice remembered is read at once on a touch screen, where the keys show by themselves;
  // elsewhere once the first picture is shown (readChoice): the browser's first look into its
  // storage costs a few milliseconds, which the picture need not wait for.
  let wanted = coarse;
  let choiceRead = false;
  function readChoice() {
    if (choiceRead) return false;
    choiceRead = true;
    const choice = remembered();
    const before = wanted;
    if (choice) wanted = choice === 'shown';
    return wanted !== before;
  }
  if (coarse) readChoice();
  let touched = coarse;
  let shownSet = '';

  function touchedNow() {
    if (touched) return;
    touched = true;
    document.body.classList.add('touch');
    choiceRead = true;
    const choice = remembered();
    wanted = choice ? choice === 'shown' : true;
    wantedChanged();
  }
  window.addEventListener('touchstart', touchedNow, { capture: true, passive: true });
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') touchedNow();
  }, true);
  if (coarse) document.body.classList.add('touch');

  // The keys of `set` (a name in keySets): made as buttons once they show, as most pages never
  // show them and the first program's picture need not wait for them.
  let askedSet = '';
  function show(set) {
    askedSet = set;
    if (wanted) build();
  }
  function build() {
    if (shownSet === askedSet || !askedSet) return;
    shownSet = askedSet;
    keysBox.textContent = '';
    keySets[shownSet].forEach(([code, key, label]) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.dataset.code = code;
      b.addEventListener('pointerdown', (event) => {
        if (event.button !== 0) return;
        event.preventDefault();  // no focus, no mouse events after it
        b.classList.add('down');
        keyDown(tappedKey(code, key));
      });
      const up = () => { b.classList.remove('down'); };
      b.addEventListener('pointerup', up);
      b.addEventListener('pointercancel', up);
      b.addEventListener('pointerleave', up);
      // Tapped, the key went at pointerdown; pressed from the keyboard (Enter, the space bar on
      // the focused button), it goes now.
      b.addEventListener('click', (event) => {
        event.preventDefault();
        if (event.detail === 0) keyDown(tappedKey(code, key));
      });
      keysBox.appendChild(b);
    });
  }

  // The keys shown or hidden anew: made if they show, and the page laid out for them.
  function wantedChanged() {
    if (wanted) build();
    changed();
  }

  keysToggle.addEventListener('pointerdown', (event) => { event.preventDefault(); });
  keysToggle.addEventListener('mousedown', (event) => { event.preventDefault(); });
  keysToggle.addEventListener('click', () => {
    choiceRead = true;
    wanted = !wanted;
    remember(wanted ? 'shown' : 'hidden');
    wantedChanged();
  });

  return {
    show,
    wanted: () => wanted,
    readChoice: () => { if (readChoice()) wantedChanged(); },
  };
}
