// The class's chart outside the section: as a file (the SVG the journal module drew, or a PNG
// of it drawn by the browser), and alone on the whole screen for the board, where the axis
// numbers are large and every line and the band stand out against the white.
import * as texts from '../../platform/web/script/texts.js';

// The PNG is drawn at twice the chart's own size, sharp enough to print or to paste into a
// slide; the board shows the chart down to its legend, above the notebook's table.
const PNG_SCALE = 2, BOARD_MARGIN = 40, BOARD_HEIGHT = 575;

// The chart's own size, from its viewBox.
function sizeOf(svg) {
  const box = /viewBox="\s*[-\d.]+\s+[-\d.]+\s+([\d.]+)\s+([\d.]+)/.exec(svg);
  return box ? { width: Number(box[1]), height: Number(box[2]) } : { width: 1100, height: 754 };
}

// The chart drawn as a file of its own names its parts by id (`each`, `mean`, the markers' `dot`).
// The page shows it several times (each experiment, the board, the tablet's glance), so every
// copy's ids get the copy's `name` before them ("daphnia-each") and its references follow: each
// copy's marks point at its own definitions, and no id is given twice in the page. The part's
// own name stays in `data-part`.
export function ownIds(svgElement, name) {
  const renamed = new Map();
  for (const element of svgElement.querySelectorAll('[id]')) {
    const part = element.dataset.part || element.id;
    renamed.set(element.id, name + '-' + part);
    element.dataset.part = part;
    element.id = name + '-' + part;
  }
  for (const element of [svgElement, ...svgElement.querySelectorAll('*')]) {
    for (const attribute of [...element.attributes]) {
      if (!attribute.value.includes('url(#')) continue;
      element.setAttribute(attribute.name, attribute.value.replace(/url\(#([^)]+)\)/g,
                                                                   (whole, id) => (renamed.has(id) ? 'url(#' + renamed.get(id) + ')' : whole)));
    }
  }
  return svgElement;
}

// The PNG of an SVG text, as a Blob; drawn by the browser's own SVG renderer.
export function chartPng(window, svg) {
  const document = window.document;
  return new Promise((resolve, reject) => {
    // A size of its own: some browsers draw no SVG image without one.
    const size = sizeOf(svg);
    const sized = svg.replace('<svg ', '<svg width="' + size.width + '" height="' + size.height + '" ');
    const url = window.URL.createObjectURL(new window.Blob([sized], { type: 'image/svg+xml' }));
    const image = new window.Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = Math.round(size.width * PNG_SCALE);
      canvas.height = Math.round(size.height * PNG_SCALE);
      const context = canvas.getContext('2d');
      context.fillStyle = '#fff';
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
      window.URL.revokeObjectURL(url);
      canvas.toBlob((blob) => { if (blob) resolve(blob); else reject(new Error('no PNG')); }, 'image/png');
    };
    image.onerror = () => {
      window.URL.revokeObjectURL(url);
      reject(new Error('the chart did not draw'));
    };
    image.src = url;
  });
}

// The board view: `svgElement` (a copy of the section's chart) alone on the screen, in
// fullscreen where the browser allows it, until Escape, the close button or the end of
// fullscreen. Its looks are the shell's `#board` rules; the chart gets a wider left margin for
// the axis's larger numbers.
export function showBoard(window, page, svgElement) {
  const document = window.document;
  const old = document.getElementById('board');
  if (old) old.remove();
  const board = document.createElement('div');
  board.id = 'board';
  board.setAttribute('role', 'dialog');
  board.setAttribute('aria-label', texts.BOARD);
  const close = document.createElement('button');
  close.type = 'button';
  close.textContent = texts.BOARD_CLOSE;
  const width = sizeOf('viewBox="' + (svgElement.getAttribute('viewBox') || '') + '"').width;
  svgElement.setAttribute('viewBox', -BOARD_MARGIN + ' 0 ' + (width + BOARD_MARGIN) + ' ' + BOARD_HEIGHT);
  svgElement.removeAttribute('width');
  svgElement.removeAttribute('height');
  board.appendChild(svgElement);
  board.appendChild(close);
  document.body.appendChild(board);

  let wasFullscreen = false;
  function end() {
    page.board = false;
    window.removeEventListener('keydown', onKey, true);
    document.removeEventListener('fullscreenchange', onFullscreen);
    document.removeEventListener('webkitfullscreenchange', onFullscreen);
    board.remove();
    const element = document.fullscreenElement || document.webkitFullscreenElement;
    if (element === board) {
      const exit = document.exitFullscreen || document.webkitExitFullscreen;
      Promise.resolve(exit.call(document)).catch(() => {});
    }
  }
  function onKey(event) {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      end();
    }
  }
  function onFullscreen() {
    const now = (document.fullscreenElement || document.webkitFullscreenElement) === board;
    if (wasFullscreen && !now) end();
    wasFullscreen = now;
  }
  close.addEventListener('click', end);
  window.addEventListener('keydown', onKey, true);
  page.board = true;
  document.addEventListener('fullscreenchange', onFullscreen);
  document.addEventListener('webkitfullscreenchange', onFullscreen);
  const request = board.requestFullscreen || board.webkitRequestFullscreen;
  // A refusal (a frame without the permission, a phone) leaves the board over the window.
  if (request) Promise.resolve(request.call(board)).catch(() => {});
  return { board, end };
}
