// The page's keys as it decides where they go, without a browser: what reaches the program and
// when, what the browser keeps, the host's own keys, the wake-up of a sleeping program, and
// which Alt and which PrintScreen the keyboard's events were.
//   node --test tests/web/script/keys.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { KEY_BROWSER_DEFAULT, KEY_SAVE_SCREENSHOT, KEY_TOGGLE_FULLSCREEN } from '../../../platform/web/script/boundary.js';
import { createKeyQueue } from '../../../platform/web/script/keyQueue.js';
import { createKeyboard, tappedKey } from '../../../platform/web/script/keyboard.js';

const key = (code, k, extra = {}) => ({ ...tappedKey(code, k), ...extra });

// A page whose program answers each key with `answers[code]` (0 if none given).
function setUp(answers = {}) {
  const page = { instance: null, waitingKeys: [], sleeping: null, ended: false };
  const log = [];
  const deferred = [];
  const queue = createKeyQueue({
    page,
    deliver: (instance, k) => { log.push(`${instance.name} ${k.code}`); return answers[k.code] || 0; },
    wake: () => { log.push('wake'); page.sleeping = null; },
    toggleFullscreen: () => log.push('fullscreen'),
    saveScreenshot: () => log.push('screenshot'),
    defer: (f) => deferred.push(f),
  });
  const runDeferred = () => { while (deferred.length) deferred.shift()(); };
  return { page, log, queue, runDeferred };
}

test('keys between two programs wait for the next one, which gets them first', () => {
  const { page, log, queue } = setUp();
  assert.equal(queue.keyDown(key('Digit2', '2')), true);
  assert.equal(queue.keyDown(key('Space', ' ')), true);
  assert.deepEqual(log, []);
  page.instance = { name: 'fleapop' };
  queue.programReady();
  queue.keyDown(key('KeyA', 'a'));
  assert.deepEqual(log, ['fleapop Digit2', 'fleapop Space', 'fleapop KeyA']);
  assert.deepEqual(page.waitingKeys, []);
});

test('what the browser keeps, and the host\'s own keys', () => {
  const answers = { F11: KEY_TOGGLE_FULLSCREEN | KEY_BROWSER_DEFAULT, F5: KEY_SAVE_SCREENSHOT,
                    KeyW: KEY_BROWSER_DEFAULT, KeyA: 0 };
  // [key, the browser leaves it alone (the page takes it), what the host does]
  const cases = [
    [key('KeyA', 'a'), true, []],
    [key('KeyW', 'w', { ctrl: true }), false, []],  // a browser's shortcut: the program gets it too
    [key('F11', 'F11'), true, ['fullscreen']],
    [key('F11', 'F11', { repeat: true }), true, []],
    [key('F5', 'F5', { ctrl: true }), true, ['screenshot']],
  ];
  for (const [k, taken, host] of cases) {
    const { page, log, queue } = setUp(answers);
    page.instance = { name: 'germpop' };
    assert.equal(queue.keyDown(k), taken, JSON.stringify(k));
    assert.deepEqual(log, [`germpop ${k.code}`, ...host], JSON.stringify(k));
  }
  // Between programs the browser keeps its chords; Alt+Enter is fullscreen even then.
  const between = [
    [key('KeyA', 'a'), true, []],
    [key('KeyW', 'w', { ctrl: true }), false, []],
    [key('Enter', 'Enter', { alt: true }), true, ['fullscreen']],
    [key('Enter', 'Enter', { alt: true, repeat: true }), true, []],
  ];
  for (const [k, taken, host] of between) {
    const { log, queue } = setUp(answers);
    assert.equal(queue.keyDown(k), taken, JSON.stringify(k));
    assert.deepEqual(log, host, JSON.stringify(k));
  }
  // Once the work is over the page takes no key.
  const { page, log, queue } = setUp(answers);
  page.ended = true;
  assert.equal(queue.keyDown(key('KeyA', 'a')), false);
  assert.deepEqual(log, []);
});

test('a key wakes a sleeping program once the key is with it, and only a sleeping one', () => {
  const { page, log, queue, runDeferred } = setUp();
  page.instance = { name: 'fleapop' };
  page.sleeping = { id: 1 };
  queue.keyDown(key('Space', ' '));
  assert.deepEqual(log, ['fleapop Space']);
  runDeferred();
  assert.deepEqual(log, ['fleapop Space', 'wake']);
  queue.keyDown(key('KeyA', 'a'));
  runDeferred();
  assert.deepEqual(log, ['fleapop Space', 'wake', 'fleapop KeyA']);
});

test('the keyboard\'s events: the right Alt alone, PrintScreen seen only going up, typing into an input method', () => {
  const downs = [];
  let shots = 0, ended = false, running = true;
  const keyboard = createKeyboard({
    keyDown: (k) => { downs.push(k); return true; },
    saveScreenshot: () => { ++shots; },
    isEnded: () => ended,
    isRunning: () => running,
  });
  const event = (code, extra = {}) => {
    const e = { code, key: extra.key || code, repeat: false, shiftKey: false, ctrlKey: false, altKey: false,
                metaKey: false, isComposing: false, prevented: false, ...extra };
    e.preventDefault = () => { e.prevented = true; };
    return e;
  };
  const ev = event('AltRight', { altKey: true });
  keyboard.keydown(ev);
  assert.equal(ev.prevented, true);
  keyboard.keydown(event('KeyQ', { key: '@', altKey: true }));
  assert.equal(downs.at(-1).rightAlt, true);
  keyboard.keydown(event('AltLeft', { altKey: true }));
  keyboard.keydown(event('KeyQ', { altKey: true }));
  assert.equal(downs.at(-1).rightAlt, false, 'both Alts held');
  keyboard.blur();
  keyboard.keydown(event('KeyQ', { altKey: true }));
  assert.equal(downs.at(-1).rightAlt, false, 'released while the page had no focus');

  keyboard.keydown(event('KeyB', { isComposing: true }));
  assert.equal(downs.at(-1).code, 'KeyQ');
  // Typed into a field of the page (the pupil's name): the field's, not the program's; a
  // button keeps nothing from the program.
  for (const target of [{ tagName: 'INPUT', type: 'text' }, { tagName: 'textarea' }, { tagName: 'DIV', isContentEditable: true }]) {
    const typed = event('KeyB', { target });
    keyboard.keydown(typed);
    assert.equal(downs.at(-1).code, 'KeyQ', target.tagName);
    assert.equal(typed.prevented, false, target.tagName);
  }
  keyboard.keydown(event('KeyC', { target: { tagName: 'BUTTON', type: 'button' } }));
  assert.equal(downs.at(-1).code, 'KeyC');

  keyboard.keyup(event('PrintScreen'));
  assert.equal(shots, 1, 'only going up');
  keyboard.keydown(event('PrintScreen'));
  keyboard.keyup(event('PrintScreen'));
  assert.equal(shots, 1, 'going down, it was a key like any other');
  running = false;
  keyboard.keyup(event('PrintScreen'));
  assert.equal(shots, 1, 'no program, no picture');
  running = true;
  ended = true;
  const count = downs.length;
  keyboard.keydown(event('KeyA'));
  keyboard.keyup(event('PrintScreen'));
  assert.equal(downs.length, count);
  assert.equal(shots, 1);
});

test('the program\'s keys are typed on its picture: Tab and a focused control\'s keys stay the page\'s', () => {
  const downs = [];
  let onPicture = true;
  const keyboard = createKeyboard({
    keyDown: (k) => { downs.push(k.code); return true; },
    saveScreenshot: () => {}, isEnded: () => false, isRunning: () => true,
    forProgram: () => onPicture,
  });
  const event = (code, extra = {}) => {
    const e = { code, key: code, repeat: false, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false,
                isComposing: false, prevented: false, ...extra };
    e.preventDefault = () => { e.prevented = true; };
    return e;
  };
  const cases = [
    // [focus on the picture, the event, reaches the program]
    [true, event('Space'), true],
    [true, event('Enter'), true],
    [true, event('Tab'), false],
    [true, event('Tab', { shiftKey: true }), false],
    [false, event('Enter'), false],
    [false, event('Space'), false],
    [false, event('ArrowDown'), false],
  ];
  for (const [picture, e, reaches] of cases) {
    onPicture = picture;
    downs.length = 0;
    keyboard.keydown(e);
    const what = `${e.code}${e.shiftKey ? ' with Shift' : ''}, picture focused: ${picture}`;
    assert.deepEqual(downs, reaches ? [e.code] : [], what);
    assert.equal(e.prevented, reaches, what);
  }
});
