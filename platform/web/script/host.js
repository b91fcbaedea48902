// The browser host around the programs: it starts each program afresh when the last one hands
// over, shows the picture the program's host scaled for the canvas, passes the keys on (typed,
// or tapped on the on-screen keys), sleeps while a program waits, saves screenshots, and says
// when the work is over. Started by the support check once the browser has what it needs.
import * as boundary from './boundary.js';
import { toggleFullscreen } from './fullscreen.js';
import { createKeyQueue } from './keyQueue.js';
import { createKeyboard, listen } from './keyboard.js';
import { createLayout } from './layout.js';
import { showUnsupported } from './message.js';
import { createPicture } from './picture.js';
import { compiledProgram } from './program.js';
import { createPrograms } from './programs.js';
import { createScreenshots } from './screenshot.js';
import { createScreenText } from './screenText.js';
import { createSleeper, timeOfDay } from './time.js';
import * as texts from './texts.js';
import { createTouchKeys } from './touchKeys.js';

// `contexts`: the canvas's 2D context the support check made. `lab`: the programs (file, and
// whether it shows the launcher's menu), the first of them, the on-screen key sets ("menu",
// "experiment"), the hand-over's environment variable, and what to call once the first
// program's picture is shown (`settled`). Returns the page (window.poplab: the
// state tests and measurements read) and the programs' imports.
export function startHost(window, contexts, lab) {
  const document = window.document;
  // The programs' WebAssembly unpacked and compiled first: the browser compiles it on threads of
  // its own while the page is set up.
  compiledProgram(document);
  const element = (id) => document.getElementById(id);
  const screen = element('screen'), picture = element('picture'), bar = element('bar');
  const keysBox = element('keys'), keysToggle = element('keys-toggle');
  let stopped = false;

  const page = {
    program: '',
    instance: null,    // the program now running, once it can take keys
    starting: null,    // the one being started
    waitingKeys: [],   // key events that came while no program could take them
    sleeping: null,
    sleepCount: 0,
    ended: false,
    board: false,      // the journal's chart on the whole screen
    spare: null, onSpare: null,  // the room below the picture and its keys, and who shows something there
    pictureWidth: 0, pictureHeight: 0,  // the visible canvas in device pixels
    // For measurements: when the first picture and the last one were on the canvas, and a
    // function called with the time of each.
    firstPresentAt: 0, lastPresentAt: 0, onPresent: null,
  };
  window.poplab = page;

  const screenText = createScreenText({
    document, picture, region: element('said'), untitled: () => document.title,
  });
  page.say = screenText.say;
  page.sayAfterNext = screenText.sayAfterNext;

  const sleeper = createSleeper(page);
  const pictures = createPicture(page, picture, contexts.pictureContext);
  // For tests, which read the exact picture only when they want it: nothing is drawn for them.
  page.framebuffer = () => (page.instance ? boundary.exactPicture(page.instance) : null);
  const touch = createTouchKeys({
    window, keysBox, keysToggle, keySets: lab.keySets,
    keyDown: (k) => queue.keyDown(k), changed: () => layout.update(),
  });
  const layout = createLayout({
    window,
    elements: { screen, picture, keysBox, bar, keysToggle },
    state: () => ({ stopped, ended: page.ended, keysWanted: touch.wanted() }),
    resized: (width, height) => {
      page.pictureWidth = width;
      page.pictureHeight = height;
      if (page.instance) boundary.pictureResized(page.instance);
    },
    spare: (box) => {
      page.spare = box;
      if (page.onSpare) page.onSpare(box);
    },
  });

  // What the page does besides the programs waits until the first program's picture is shown
  // and it waits for a key (or two seconds, in a tab never shown), so as not to hold it back:
  // the bar's text, the screen's text for screen readers, the on-screen keys' remembered
  // choice, the journal.
  let settled = false;
  function settle() {
    if (settled) return;
    settled = true;
    document.body.classList.remove('opening');
    screenText.release();
    touch.readChoice();
    if (lab.settled) lab.settled();
  }
  const settleTimer = setTimeout(settle, 2000);
  function sleep(ms, resume) {
    if (ms < 0 && !settled) {
      clearTimeout(settleTimer);
      // After the browser has painted the picture: the frame's callback comes before the paint.
      window.requestAnimationFrame(() => { setTimeout(settle, 0); });
      setTimeout(settle, 500);
    }
    sleeper.sleep(ms, resume);
  }

  const host = {
    timeOfDay: () => timeOfDay(window.location.hash, new Date()),
    sleep,
    presentPicture: pictures.presentPicture,
    fillPicture: pictures.fillPicture,
    pictureWidth: () => page.pictureWidth,
    pictureHeight: () => page.pictureHeight,
    setTitle: (title) => { document.title = title; },
    screenText: screenText.told,
    replace: (name, handover) => programs.replace(name, handover),
    end: () => programs.end(),
    // The kept run is said to a screen reader in the journal's own words, after the screen's.
    journalKeep: (experiment, row) => {
      settle();  // the journal is there by now, unless this comes first
      if (!page.journal) return;
      const said = page.journal.keep(experiment, row);
      screenText.sayAfterNext(said || texts.RUN_KEPT);
    },
    journalWho: () => (page.journal ? page.journal.who() : '\n'),
  };
  const imports = boundary.imports(host);

  const programs = createPrograms({
    window, page, imports,
    programs: lab.programs, firstProgram: lab.firstProgram, handoverVariable: lab.handoverVariable,
    elements: { screen, bar, picture, endPanel: element('end'), again: element('again') },
    host: {
      showKeys: (set) => touch.show(set),
      programReady: () => queue.programReady(),
      layout: () => layout.update(),
      stop: (why, advice) => {
        stopped = true;
        showUnsupported(document, why, advice);
      },
    },
  });

  const screenshots = createScreenshots({ page, document, statusLine: element('status') });
  const queue = createKeyQueue({
    page,
    deliver: boundary.keyDown,
    wake: () => sleeper.wake(),
    toggleFullscreen: () => toggleFullscreen(document),
    saveScreenshot: () => screenshots.save(),
    defer: (f) => queueMicrotask(f),
  });
  // The program's keys are typed on its picture, or with nothing of the page in focus; a focused
  // control of the page takes its own (Enter, the space bar, arrows).
  const active = () => document.activeElement;
  listen(window, createKeyboard({
    forProgram: () => !active() || active() === picture || active() === document.body ||
      active() === document.documentElement,
    keyDown: queue.keyDown,
    saveScreenshot: () => screenshots.save(),
    // The board view of the journal's chart takes the keys while it is shown.
    isEnded: () => page.ended || page.board,
    isRunning: () => page.instance !== null,
  }));

  // The bar's controls take no focus from a pointer: the keys stay the program's. From the
  // keyboard (Tab) they take it, as every control does.
  const control = (id, action) => {
    const b = element(id);
    b.addEventListener('mousedown', (event) => { event.preventDefault(); });
    b.addEventListener('pointerdown', (event) => { event.preventDefault(); });
    b.addEventListener('click', action);
  };
  control('save', () => { screenshots.save(); });
  control('fullscreen', () => { toggleFullscreen(document); });

  // Focused first: the focus has the browser lay the page out, which the layout then reads as it
  // is, and what it changes is laid out once, with the first frame.
  picture.focus({ preventScroll: true });
  layout.update();
  programs.start(lab.firstProgram, '');
  return { page, imports };
}
