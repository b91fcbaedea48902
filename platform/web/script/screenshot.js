// Screenshots: the exact framebuffer as the desktop's PNG file, named as there, handed to the
// browser as a download; the bar's status line says so.
import * as boundary from './boundary.js';
import * as texts from './texts.js';

// Deflate by the browser where it can; else the file holds the scanlines stored as they are.
function compress(bytes) {
  if (typeof CompressionStream !== 'function') return Promise.resolve(null);
  try {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then((b) => new Uint8Array(b), () => null);
  } catch (e) {
    return Promise.resolve(null);
  }
}

export function createScreenshots({ page, document, statusLine }) {
  // Every name handed to the browser: a name is numbered from 1 up to the first not among them.
  const given = new Set();
  let statusTimer = 0;

  function say(text) {
    statusLine.textContent = text;
    clearTimeout(statusTimer);
    statusTimer = setTimeout(() => { statusLine.textContent = ''; }, 8000);
  }

  function nameFor(m, id) {
    for (let n = 1; ; ++n) {
      const name = boundary.screenshotName(m, id, n);
      if (!name || !given.has(name)) {
        given.add(name);
        return name;
      }
    }
  }

  function save() {
    const m = page.instance;
    if (!m) return;
    // The request keeps its own picture while the browser compresses it.
    const id = boundary.screenshotBegin(m);
    if (!id) return;
    const scanlines = boundary.screenshotScanlines(m, id);
    const name = nameFor(m, id);
    compress(scanlines).then((zlib) => {
      const blob = new Blob([boundary.screenshotFile(m, id, zlib)], { type: 'image/png' });
      boundary.screenshotRelease(m, id);
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => { URL.revokeObjectURL(link.href); }, 60000);
      // The page hands the file to the browser; whether it is saved (a sandboxed frame may
      // refuse it, the browser may ask first) the page cannot know.
      say(texts.screenshotGiven(name));
    }).catch((error) => {
      boundary.screenshotRelease(m, id);
      say(texts.screenshotNotMade(error));
    });
  }

  return { save };
}
