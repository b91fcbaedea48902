// The class's chart outside the section: as a file (the SVG the journal module drew, or a PNG
// of it drawn by the browser), and alone on the whole screen for the board, where the axis
// numbers are large and every line and the band stand out against the white.
import * as texts from '../../platform/web/script/texts.js';

// The chart's own size: A4 landscape at 96 pixels an inch. The PNG is drawn at twice that, sharp
// enough to print or to paste into a slide.
const CHART_WIDTH = 1123, CHART_HEIGHT = 794, PNG_SCALE = 2;

// The PNG of an SVG text, as a Blob; drawn by the browser's own SVG renderer.
export function chartPng(window, svg) {
  const document = window.document;
  return new Promise((resolve, reject) => {
    const url = window.URL.createObjectURL(new window.Blob([svg], { type: 'image/svg+xml' }));
    const image = new window.Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = CHART_WIDTH * PNG_SCALE;
      canvas.height = CHART_HEIGHT * PNG_SCALE;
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
  svgElement.setAttribute('viewBox', '-40 0 ' + (CHART_WIDTH + 40) + ' ' + CHART_HEIGHT);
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
