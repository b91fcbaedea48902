// Programs: each one a fresh start of the module, as a program file started anew; what the
// last one hands over (the keys still waiting) goes along as on the desktop. The end of the
// work shows the end panel, whose button starts the first program again.
import { createProgram } from './program.js';
import * as texts from './texts.js';

// The end panel's button comes up under the finger that tapped the last key: a tap or click
// that soon after is that finger's second tap, not a wish to start again (a key, Enter or the
// space bar on the focused button, is taken at once).
const AGAIN_DEAF_MS = 500;

// `programs`: each program's file and whether it shows the launcher's menu; `handoverVariable`
// the environment variable the hand-over record goes in; `imports` the program's imports.
export function createPrograms(options) {
  const { window, page, host, programs, firstProgram, handoverVariable, imports } = options;
  const document = window.document;
  const { screen, bar, endPanel, again } = options.elements;

  let cspRefused = false;
  document.addEventListener('securitypolicyviolation', (event) => {
    if (/wasm|eval/.test(event.blockedURI || '') || /wasm|eval/.test(event.violatedDirective || '')) cspRefused = true;
  });

  function start(name, handover) {
    page.program = name;
    page.instance = null;
    const program = programs.find((p) => p.file === name);
    host.showKeys(program && program.menu ? 'menu' : 'experiment');
    const module = {
      arguments: [name],
      poplabImports: imports,
      preRun: [(m) => { if (handover) m.ENV[handoverVariable] = handover; }],
      onRuntimeInitialized: () => {
        page.starting = null;
        page.instance = module;
        host.programReady();
      },
      print: () => {},
      printErr: (text) => { console.warn(text); },
    };
    page.starting = module;
    createProgram(document, module).catch((error) => {
      const text = String(error && error.message || error);
      if (cspRefused || /Content.Security.Policy|wasm-unsafe-eval|unsafe-eval|CSP/i.test(text)) {
        host.stop(texts.CSP_REFUSED, texts.CSP_ADVICE);
      } else {
        host.stop(texts.notStarted(text), '');
      }
    });
  }

  // The program hands over to `name`: it starts once this one has unwound.
  function replace(name, handover) {
    page.instance = null;
    page.sleeping = null;
    setTimeout(() => { start(name, handover); }, 0);
  }

  function end() {
    page.instance = null;
    page.sleeping = null;
    page.ended = true;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    document.title = texts.WORK_ENDED;
    screen.style.display = 'none';
    bar.style.display = 'none';
    endPanel.style.display = 'flex';
    endedAt = window.performance.now();
    again.focus();
    if (page.say) page.say(texts.WORK_ENDED);
  }

  let endedAt = 0;
  again.addEventListener('click', (event) => {
    if (event.detail > 0 && window.performance.now() - endedAt < AGAIN_DEAF_MS) return;
    page.ended = false;
    endPanel.style.display = 'none';
    screen.style.display = '';
    host.layout();
    if (options.elements.picture) options.elements.picture.focus({ preventScroll: true });
    start(firstProgram, '');
  });

  return { start, replace, end };
}
