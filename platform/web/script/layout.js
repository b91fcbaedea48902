// Layout: the 4:3 picture as large as fits, on black; the on-screen keys beside it where there
// is room, else under it (in portrait: the picture at the top, full width, the keys below). The
// picture is whole device pixels placed on device pixels, so that the browser copies it one to
// one; past 4096 pixels across, the host's largest picture is scaled up by the browser.
const KEY_COLUMN = 220, KEY_GAP = 10, KEY_ROW = 56 + 2 * KEY_GAP, MAX_WIDTH = 4096;

// Where the picture and the keys go in a box of `width` x `height` CSS pixels at `ratio`
// device pixels a CSS pixel.
export function placement(width, height, ratio, keysWanted) {
  let beside = 0, below = 0;
  if (keysWanted) {
    const wBeside = Math.min(width - KEY_COLUMN - 2 * KEY_GAP, height * 4 / 3);
    const wBelow = Math.min(width, (height - KEY_ROW) * 4 / 3);
    if (wBeside > wBelow) beside = KEY_COLUMN + 2 * KEY_GAP; else below = KEY_ROW;
  }
  const w = Math.max(0, Math.min(width - beside, (height - below) * 4 / 3));
  const deviceWidth = Math.max(0, Math.min(MAX_WIDTH, Math.floor(w * ratio)));
  const deviceHeight = Math.floor(deviceWidth * 3 / 4);
  let cssWidth = deviceWidth / ratio, cssHeight = deviceHeight / ratio;
  if (deviceWidth === MAX_WIDTH) {
    cssWidth = Math.floor(w);
    cssHeight = cssWidth * 3 / 4;
  }
  const portrait = below && height > width;
  const left = Math.round((width - beside - cssWidth) / 2 * ratio) / ratio;
  const top = portrait ? 0 : Math.round((height - below - cssHeight) / 2 * ratio) / ratio;
  const place = { deviceWidth, deviceHeight, cssWidth, cssHeight, left, top, keys: null };
  if (beside) {
    place.keys = { direction: 'column', left: left + cssWidth + KEY_GAP, width: KEY_COLUMN,
                   top: Math.max(0, top + cssHeight / 2 - 120), height: Math.min(cssHeight, 240) };
  } else if (below) {
    place.keys = { direction: 'row', left: left + KEY_GAP, width: Math.max(0, cssWidth - 2 * KEY_GAP),
                   top: top + cssHeight + KEY_GAP, height: KEY_ROW - 2 * KEY_GAP };
  }
  return place;
}

// The room left in the screen below the picture and its keys (a tablet in portrait), in CSS
// pixels: {left, top, width, height}.
export function spareBelow(place, width, height) {
  const top = place.keys && place.keys.direction === 'row' ? place.keys.top + place.keys.height + KEY_GAP
    : place.top + place.cssHeight;
  return { left: 0, top: top, width: width, height: Math.max(0, height - top) };
}

// `elements`: screen, picture, keysBox, bar, keysToggle. `state()`: {stopped, ended, keysWanted};
// `resized(width, height)`: the picture's canvas has a new size in device pixels; `spare(box)`:
// the room below the picture (spareBelow) after each layout.
export function createLayout({ window, elements, state, resized, spare }) {
  const { screen, picture, keysBox, bar, keysToggle } = elements;

  function update() {
    const s = state();
    if (s.stopped) return;
    bar.style.display = s.ended ? 'none' : '';
    const barHeight = bar.style.display === 'none' || window.getComputedStyle(bar).display === 'none'
      ? 0 : bar.offsetHeight;
    // The screen fills the window above the bar: its size read with the bar's in one layout,
    // before anything here changes the page (which would have the browser lay it out again).
    const root = window.document.documentElement;
    const width = root.clientWidth, height = Math.max(0, root.clientHeight - barHeight);
    screen.style.bottom = barHeight + 'px';
    keysToggle.setAttribute('aria-pressed', s.keysWanted ? 'true' : 'false');
    const p = placement(width, height, window.devicePixelRatio || 1, s.keysWanted);
    if (picture.width !== p.deviceWidth || picture.height !== p.deviceHeight) {
      picture.width = p.deviceWidth;
      picture.height = p.deviceHeight;
      resized(p.deviceWidth, p.deviceHeight);
    }
    picture.style.width = p.cssWidth + 'px';
    picture.style.height = p.cssHeight + 'px';
    picture.style.left = p.left + 'px';
    picture.style.top = p.top + 'px';
    keysBox.style.display = s.keysWanted ? 'flex' : 'none';
    if (p.keys) {
      keysBox.style.flexDirection = p.keys.direction;
      if (p.keys.direction === 'column') keysBox.style.justifyContent = 'center';
      keysBox.style.left = p.keys.left + 'px';
      keysBox.style.width = p.keys.width + 'px';
      keysBox.style.top = p.keys.top + 'px';
      keysBox.style.height = p.keys.height + 'px';
    }
    if (spare) spare(spareBelow(p, width, height));
  }

  window.addEventListener('resize', update);
  window.document.addEventListener('fullscreenchange', update);
  window.document.addEventListener('webkitfullscreenchange', update);
  if (window.matchMedia) {
    // A page zoom or a move to another screen changes the device pixel ratio.
    const watchRatio = () => {
      const q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      const changed = () => {
        if (q.removeEventListener) q.removeEventListener('change', changed);
        update();
        watchRatio();
      };
      if (q.addEventListener) q.addEventListener('change', changed);
    };
    watchRatio();
  }

  return { update };
}
