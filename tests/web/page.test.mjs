// The exported page in Debian's chromium: node page.test.mjs REELMARK WEB_PAGE_FIXTURE
//
// The fixture tool makes a clip whose pictures carry their frame numbers and a project
// over it, and writes the hotspots the program's own interpolation gives at every
// frame; reelmark --export-web writes the page, which is served from 127.0.0.1.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, serveFolder } from './browser.mjs';

const [reelmark, fixtureTool] = process.argv.slice(2);
const HOSTILE = '<b>"Tom & Jerry"</b> ünï\'cøde \u2028';
const HOSTILE_DESCRIPTION = '<img src=x onerror=alert(1)> & </script>';
const WIDTH = 640;
const HEIGHT = 360;

let work, expected, server, browser;

function run(program, args) {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(program, args, { env, encoding: 'utf8' });
  assert.equal(result.status, 0, `${program} ${args.join(' ')}: ${result.stderr}${result.stdout}`);
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'reelmark-web-'));
  run(fixtureTool, [work]);
  run(reelmark, ['--export-web', join(work, 'project.hpv'), join(work, 'site')]);
  expected = JSON.parse(readFileSync(join(work, 'expected.json'), 'utf8'));
  server = await serveFolder(join(work, 'site'));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

// A page of the export; alert(), confirm() and prompt() fail the test that opened it.
async function openPage(width, height, scale = 1) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
  const page = await context.newPage();
  page.dialogs = [];
  page.on('dialog', (dialog) => { page.dialogs.push(dialog.message()); dialog.dismiss(); });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await context.route('https://example.test/**', (route) => route.fulfill({ body: 'followed' }));
  await page.goto(server.url);
  await page.waitForFunction(() => document.getElementById('video').readyState >= 2);
  return page;
}

async function seekTo(page, frame) {
  await page.evaluate((f) => window.reelmark.seekToFrame(f), frame);
  await waitForFrame(page, frame);
}

async function waitForFrame(page, frame) {
  await page.waitForFunction((f) => document.getElementById('player').dataset.frame === String(f) &&
    !document.getElementById('video').seeking, frame);
}

// The frame number the picture on screen carries (four bands of eight cells: bits 0-7,
// their complement, bits 8-15, their complement).
function pictureFrame(page) {
  return page.evaluate(() => {
    const video = document.getElementById('video');
    const canvas = document.createElement('canvas');
    canvas.width = video.videoWidth;
    canvas.height = video.videoHeight;
    const context = canvas.getContext('2d');
    context.drawImage(video, 0, 0);
    const bit = (band, column) => {
      const x = Math.floor((column + 0.5) * canvas.width / 8);
      const y = Math.floor((band + 0.5) * canvas.height / 4);
      return context.getImageData(x, y, 1, 1).data[1] > 128 ? 1 : 0;
    };
    let frame = 0;
    for (let c = 0; c < 8; c++) frame |= (bit(0, c) << c) | (bit(2, c) << (c + 8));
    return frame;
  });
}

// Every hotspot's name, visibility and box, with the picture's box in the page.
function hotspots(page) {
  return page.evaluate(() => {
    const video = document.getElementById('video').getBoundingClientRect();
    const list = [...document.querySelectorAll('a.hotspot')].map((a) => {
      const r = a.getBoundingClientRect();
      return { name: a.dataset.sequence, hidden: a.hidden || r.width === 0, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    });
    return { video: { left: video.left, top: video.top, width: video.width, height: video.height }, list };
  });
}

// Tabs n times from the page's title; the names of the sequences (or ids) focused.
async function tabWalk(page, n) {
  await page.click('#title');
  const focused = [];
  for (let i = 0; i < n; i++) {
    await page.keyboard.press('Tab');
    focused.push(await page.evaluate(() => document.activeElement.dataset.sequence || document.activeElement.id));
  }
  return focused;
}

describe('the exported page', () => {
  test('places every hotspot where the program has it, at any page size', async () => {
    for (const [width, height, scale] of [[1280, 800, 1], [480, 760, 2]]) {
      const page = await openPage(width, height, scale);
      for (const frame of [0, 5, 11, 12, 13, 37, 45, 60, 61, 70, 71, 89]) {
        await seekTo(page, frame);
        assert.equal(await pictureFrame(page), frame, 'the picture on screen is the frame placed');
        const { video, list } = await hotspots(page);
        const k = Math.min(video.width / WIDTH, video.height / HEIGHT);
        const left = video.left + (video.width - WIDTH * k) / 2;
        const top = video.top + (video.height - HEIGHT * k) / 2;
        assert.equal(list.length, Object.keys(expected).length);
        for (const spot of list) {
          const want = expected[spot.name][frame];
          const where = `${spot.name} at frame ${frame}, ${width}x${height}`;
          assert.equal(spot.hidden, want === null, `${where}: shown only where the sequence has a hotspot`);
          if (want === null) continue;
          const box = [left + want[0] * k, top + want[1] * k, left + want[2] * k, top + want[3] * k];
          const got = [spot.left, spot.top, spot.right, spot.bottom];
          for (let i = 0; i < 4; i++) {
            assert.ok(Math.abs(got[i] - box[i]) <= 1, `${where}: ${got} against ${box}`);
          }
        }
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
  });

  test('a seek hotspot jumps to its frame, from a click or from the keyboard', async () => {
    const page = await openPage(1024, 700);
    await seekTo(page, 30);
    await page.click('a.hotspot[data-sequence="jump"]');
    await waitForFrame(page, 75);
    assert.equal(await pictureFrame(page), 75);

    // At frame 30 the four sequences all have hotspots; Tab walks them in order.
    await seekTo(page, 30);
    assert.deepEqual(await tabWalk(page, 2), [HOSTILE, 'jump']);
    assert.match(await page.textContent('#tip'), /Jump to 0:02/);
    await page.keyboard.press('Enter');
    await waitForFrame(page, 75);

    // At frame 75 "jump" and "reversed" have ended: Tab passes them by.
    assert.deepEqual(await tabWalk(page, 3), [HOSTILE, 'evil', 'play']);
    await page.context().close();
  });

  test('a URL hotspot opens its address', async () => {
    const page = await openPage(1024, 700);
    // At frame 80 the top of the first hotspot is clear of the others.
    await seekTo(page, 80);
    await page.hover('a.hotspot >> nth=0', { position: { x: 8, y: 8 } });
    assert.equal(await page.textContent('#tip .where'), 'example.test');
    await page.click('a.hotspot >> nth=0', { position: { x: 8, y: 8 } });
    await page.waitForURL('https://example.test/page?a=1&b=2');
    assert.equal(await page.textContent('body'), 'followed');
    await page.context().close();
  });

  test('names and descriptions are shown as text and no link can run script', async () => {
    const page = await openPage(1024, 700);
    await seekTo(page, 30);
    const found = await page.evaluate(() => [...document.querySelectorAll('a.hotspot')].map((a) => ({
      name: a.getAttribute('data-sequence'), label: a.getAttribute('aria-label'), href: a.getAttribute('href'),
    })));
    assert.deepEqual(found[0], { name: HOSTILE, label: HOSTILE_DESCRIPTION, href: 'https://example.test/page?a=1&b=2' });
    assert.deepEqual(found[2], { name: 'evil', label: 'evil', href: null });
    assert.match(found[3].href, /\/clips\/next\.smil$/);
    assert.equal(await page.locator('#player img, #player b, #player script').count(), 0);
    const first = await page.locator('a.hotspot >> nth=0').boundingBox();
    await page.hover('a.hotspot >> nth=0', { position: { x: first.width - 8, y: first.height - 8 } });
    assert.equal(await page.textContent('#tip'), HOSTILE_DESCRIPTION + 'example.test');
    await page.click('a.hotspot[data-sequence="evil"]', { position: { x: 8, y: 8 } });
    assert.equal(page.url(), server.url);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('effects are drawn over a clean video, and H outlines every hotspot', async () => {
    const page = await openPage(1280, 800);
    await seekTo(page, 45);
    const anchor = page.locator('a.hotspot >> nth=0');
    const box = await anchor.boundingBox();
    const clip = { x: box.x - 4, y: box.y - 4, width: box.width + 8, height: box.height + 8 };
    const drawn = (await page.screenshot({ clip })).toString('base64');
    await page.evaluate(() => document.querySelectorAll('.fx-outline').forEach((e) => { e.style.visibility = 'hidden'; }));
    const clean = (await page.screenshot({ clip })).toString('base64');
    await page.keyboard.press('h');
    const revealed = (await page.screenshot({ clip })).toString('base64');
    // Differences between two screenshots, on the hotspot's edge and inside it.
    const changes = await page.evaluate(async ([a, b, c]) => {
      const read = async (png) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + png;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height);
      };
      const [drawn, clean, revealed] = await Promise.all([read(a), read(b), read(c)]);
      // Rows of column x where the two pictures differ.
      const changed = (one, two, x) => {
        let n = 0;
        for (let row = 10; row < one.height - 10; row++) {
          const i = (row * one.width + x) * 4;
          if (Math.abs(one.data[i] - two.data[i]) + Math.abs(one.data[i + 1] - two.data[i + 1]) > 60) n++;
        }
        return n;
      };
      const edge = 5; // inside the outer band: the clip starts 4 pixels before the hotspot
      const middle = Math.floor(drawn.width / 2);
      return {
        outlineEdge: changed(drawn, clean, edge), outlineMiddle: changed(drawn, clean, middle),
        revealEdge: changed(revealed, clean, edge), rows: drawn.height - 20,
      };
    }, [drawn, clean, revealed]);
    assert.ok(changes.outlineEdge > changes.rows * 0.9, `outline drawn on the edge: ${JSON.stringify(changes)}`);
    assert.equal(changes.outlineMiddle, 0, 'the picture inside the outline is untouched');
    assert.ok(changes.revealEdge > changes.rows * 0.3, `H shows the hotspot: ${JSON.stringify(changes)}`);
    await page.context().close();
  });
});
