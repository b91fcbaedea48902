// The keys on their way to the program, typed or tapped: what reaches the program, what the
// browser keeps, and the host's own keys (fullscreen, screenshot). Between two programs the keys
// wait for the next one, as the PC's keyboard kept them. A key wakes a sleeping program.
import { KEY_BROWSER_DEFAULT, KEY_HOST_MASK, KEY_SAVE_SCREENSHOT, KEY_TOGGLE_FULLSCREEN } from './boundary.js';

// `page`: the running program (`instance`), the keys waiting for one (`waitingKeys`), whether a
// program sleeps (`sleeping`) and whether the work is over (`ended`). `deliver(instance, k)`
// hands a key to the program and returns its KEY_ bits; `wake()` wakes the sleeping program,
// `defer` runs a function after the key's event (queueMicrotask).
export function createKeyQueue({ page, deliver, wake, toggleFullscreen, saveScreenshot, defer }) {
  function send(k) {
    const result = deliver(page.instance, k);
    if (page.sleeping) defer(() => wake());
    return result;
  }

  // A key went down (`k`: code, key, repeat and the modifiers); returns whether the browser is
  // to leave it alone.
  function keyDown(k) {
    if (page.ended) return false;
    if (!page.instance) {
      page.waitingKeys.push(k);
      if (k.code === 'Enter' && k.alt && !k.repeat) toggleFullscreen();
      return !(k.ctrl || k.alt || k.meta) || (k.code === 'Enter' && k.alt);
    }
    const result = send(k);
    const host = result & KEY_HOST_MASK;
    if (!k.repeat) {
      if (host === KEY_TOGGLE_FULLSCREEN) toggleFullscreen();
      if (host === KEY_SAVE_SCREENSHOT) saveScreenshot();
    }
    return host !== 0 || !(result & KEY_BROWSER_DEFAULT);
  }

  // A program can take keys now: the waiting ones go to it first.
  function programReady() {
    const keys = page.waitingKeys;
    page.waitingKeys = [];
    keys.forEach(send);
  }

  return { keyDown, programReady };
}
