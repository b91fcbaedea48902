import { launch, pageUrl } from './PageDriver.mjs';
function watchForLauncher() {
  let page;
  Object.defineProperty(window, 'poplab', { configurable: true, get: () => page, set: (p) => { page = p;
      p.onPresent = (t) => { if (window.launcherShownAt) return;
        const d = document.getElementById('framebuffer').getContext('2d').getImageData(232, 280, 144, 14).data;
        for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0xAA) { window.launcherShownAt = t; return; } }; } });
}
const opened = [];
for (let i = 0; i < 9; ++i) {
  const fresh = await launch();
  const page = await fresh.newPage({ viewport: { width: 1152, height: 894 } });
  await page.addInitScript(watchForLauncher);
  await page.goto(pageUrl(''), { waitUntil: 'load' });
  opened.push(await (await page.waitForFunction(() => window.launcherShownAt)).jsonValue());
  await fresh.close();
}
console.log(process.env.POPLAB_PAGE, opened.map((x) => x.toFixed(0)).join(' '), 'median', [...opened].sort((a, b) => a - b)[4]);
