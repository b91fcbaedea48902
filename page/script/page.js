// The lab's page: the browser host with the programs' facts (lab.js, made by the build from
// their tables), and the lesson's journal below the picture. The support check starts it.
import { EXPERIMENTS, FIRST_PROGRAM, HANDOVER_VARIABLE, MENU_KEYS, PROGRAMS } from 'poplab-lab';

import { startHost } from '../../platform/web/script/host.js';
import { startCompiling } from '../../platform/web/script/program.js';
import * as texts from '../../platform/web/script/texts.js';
import { startJournal } from './journal.js';

// The page's script is read before emscripten's and the support check: the programs' compiling
// starts here, and goes on while the rest of the page is read and set up.
if (typeof document === 'object') startCompiling(document);

// An experiment's on-screen keys: the space bar leads on, any other key does the rest.
const EXPERIMENT_KEYS = [['Space', ' ', texts.SPACE_KEY], ['Enter', 'Enter', texts.OTHER_KEY]];

export function start(window, contexts) {
  // The journal is set up, and its stored runs read and drawn, once the program's first picture
  // is shown.
  const host = startHost(window, contexts, {
    programs: PROGRAMS,
    firstProgram: FIRST_PROGRAM,
    handoverVariable: HANDOVER_VARIABLE,
    keySets: { menu: MENU_KEYS, experiment: EXPERIMENT_KEYS },
    settled: () => { startJournal(window, host, EXPERIMENTS)(); },
  });
}
