// What the page needs, asked before anything uses it: a browser without one of these gets a
// message naming it, never a black page or a picture that takes no keys. Then the page starts.
// This script is its own, in the syntax every browser reads (the build refuses any newer), so
// that even a browser that cannot read the rest is told why.
import { showUnsupported } from './message.js';
import * as texts from './texts.js';

var picture = document.getElementById('picture');
var pictureContext = null;
try {
  // Not held to the page's own frames: in Chromium a third less work for each picture drawn
  // (a character of the memo); browsers without the hint ignore it.
  pictureContext = picture.getContext('2d', { desynchronized: true });
} catch (e) { /* counted as missing below */ }
var missing = [];
if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') missing.push('WebAssembly');
if (typeof MessageChannel !== 'function') missing.push('MessageChannel');
if (typeof TextEncoder !== 'function') missing.push('TextEncoder');
if (typeof queueMicrotask !== 'function') missing.push('queueMicrotask');
if (typeof Promise !== 'function') missing.push('Promise');
if (typeof ImageData !== 'function' || typeof Uint8ClampedArray !== 'function') missing.push('ImageData');
if (!pictureContext) missing.push(texts.MISSING_CANVAS);
// The programs and the page's script, each in a script of its own before this one.
if (typeof createPoplab !== 'function' || typeof poplabPageScript !== 'object') {
  missing.push(texts.MISSING_PAGE_SCRIPT);
}
if (missing.length) {
  showUnsupported(document, texts.missing(missing));
} else {
  poplabPageScript.start(window, { pictureContext: pictureContext });
}
