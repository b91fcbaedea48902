// The keyboard's events as keys for the queue: which Alt is held (the right one alone is
// AltGr's stand-in), PrintScreen where a system passes it only as it goes up, and typing into
// an input method left alone. Listens on the window, before anything else on the page.

// `keyDown(k)` (the queue's): whether the browser is to leave the key alone; `isRunning()`:
// whether a program shows something to save; `forProgram()`: whether the focus is where the
// program's keys are typed (else a control of the page has it and takes the key). Tab is
// never the program's: it moves the focus from the picture to the page's controls.
export function createKeyboard({ keyDown, saveScreenshot, isEnded, isRunning, forProgram = () => true }) {
  let altLeft = false, altRight = false, printDown = false;

  function keyOf(event) {
    return {
      code: event.code || '', key: event.key || '', repeat: event.repeat,
      shift: event.shiftKey, ctrl: event.ctrlKey, alt: event.altKey, meta: event.metaKey,
      altGraph: event.getModifierState ? event.getModifierState('AltGraph') : false,
      rightAlt: altRight && !altLeft,
    };
  }

  return {
    keydown(event) {
      if (event.code === 'AltLeft') altLeft = true;
      if (event.code === 'AltRight') altRight = true;
      if (event.code === 'PrintScreen') printDown = true;
      if (isEnded() || event.isComposing || !forProgram() || isTextField(event.target)) return;
      if (event.code === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
      if (keyDown(keyOf(event))) event.preventDefault();
    },

    keyup(event) {
      if (event.code === 'AltLeft') altLeft = false;
      if (event.code === 'AltRight') altRight = false;
      // Some systems pass PrintScreen only as it goes up.
      if (event.code === 'PrintScreen') {
        if (!printDown && isRunning() && !isEnded()) saveScreenshot();
        printDown = false;
      }
    },

    blur() {
      altLeft = altRight = false;
    },
  };
}

// A field of the page a person types into (the pupil's name): its keys are its own.
function isTextField(target) {
  if (!target || typeof target.tagName !== 'string') return false;
  const tag = target.tagName.toUpperCase();
  return tag === 'TEXTAREA' || tag === 'SELECT' || !!target.isContentEditable ||
    (tag === 'INPUT' && !/^(button|checkbox|radio|range|reset|submit|file|image|color)$/i.test(target.type || ''));
}

// A tapped on-screen key, as the queue takes a key.
export function tappedKey(code, key) {
  return { code: code, key: key, repeat: false, shift: false, ctrl: false, alt: false, meta: false,
           altGraph: false, rightAlt: false };
}

export function listen(window, keyboard) {
  window.addEventListener('keydown', keyboard.keydown, true);
  window.addEventListener('keyup', keyboard.keyup, true);
  window.addEventListener('blur', keyboard.blur);
}
