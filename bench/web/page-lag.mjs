// node bench/web/page-lag.mjs [REELMARK] [PROJECT.hpv]: plays an exported page in
// chromium and checks, for every frame presented, that the hotspots were placed for
// that very frame (requestVideoFrameCallback's mediaTime) before it was due on screen.
// Prints the frames presented, the frames placed late, the placement's cost and its
// share of the frame's time, the baseline of this run.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serveFolder } from '../../tests/web/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const reelmark = process.argv[2] || join(root, 'build/bin/reelmark');
const project = process.argv[3] || join(root, 'build/samples/sample.hpv');
const work = mkdtempSync(join(tmpdir(), 'reelmark-lag-'));
const site = join(work, 'site');
const exported = spawnSync(reelmark, ['--export-web', project, site], { encoding: 'utf8' });
if (exported.status !== 0) throw new Error(exported.stderr);

const server = await serveFolder(site);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
// Wraps the page's own frame callback: what it placed, and when, for each frame.
await page.addInitScript(() => {
  const original = HTMLVideoElement.prototype.requestVideoFrameCallback;
  window.placements = [];
  HTMLVideoElement.prototype.requestVideoFrameCallback = function (callback) {
    return original.call(this, (now, metadata) => {
      const start = performance.now();
      callback(now, metadata);
      const end = performance.now();
      const data = JSON.parse(document.getElementById('hotspots').textContent);
      const [n, d] = data.video.frameRate;
      window.placements.push({
        presented: Math.round(metadata.mediaTime * n / d),
        placed: Number(document.getElementById('player').dataset.frame),
        cost: end - start,
        margin: metadata.expectedDisplayTime - end,
        frameMs: 1000 * d / n,
      });
    });
  };
});
await page.goto(server.url);
await page.waitForFunction(() => document.getElementById('video').readyState >= 3);
await page.evaluate(() => document.getElementById('video').play());
await page.waitForFunction(() => document.getElementById('video').ended, null, { timeout: 120000 });
const placements = await page.evaluate(() => window.placements);
await browser.close();
await server.close();
rmSync(work, { recursive: true, force: true });

const late = placements.filter((p) => p.placed !== p.presented).length;
const costs = placements.map((p) => p.cost).sort((a, b) => a - b);
const mean = (list) => list.reduce((a, b) => a + b, 0) / list.length;
const frameMs = placements[0].frameMs;
console.log(`frames presented            ${placements.length}`);
console.log(`placed for another frame    ${late}`);
console.log(`placement cost ms           mean ${mean(costs).toFixed(3)}  median ${costs[costs.length >> 1].toFixed(3)}  max ${costs[costs.length - 1].toFixed(3)}`);
console.log(`placed before due on screen ${placements.filter((p) => p.margin >= 0).length} of ${placements.length}`);
console.log(`ratio cost / frame time     ${(mean(costs) / frameMs).toFixed(4)}`);
