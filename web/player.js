// Reelmark web player: places each sequence's hotspot over the video at the frame on
// screen, exactly where Reelmark itself puts it, draws the sequence's effect, and
// follows the hotspot's link when it is clicked or chosen from the keyboard.
(function () {
  'use strict';

  const REVEAL_MS = 2000;
  const SAFE_SCHEMES = ['http:', 'https:', 'mailto:', 'ftp:', 'rtsp:'];

  const player = document.getElementById('player');
  const video = document.getElementById('video');
  const stage = document.getElementById('stage');
  const layer = document.getElementById('layer');
  const tip = document.getElementById('tip');
  const playButton = document.getElementById('play');
  const seekBar = document.getElementById('seek');
  const timeText = document.getElementById('time');

  let data;
  try {
    data = JSON.parse(document.getElementById('hotspots').textContent);
  } catch (e) {
    showError('The hotspot data of this page is damaged.');
    return;
  }
  const fpsN = data.video.frameRate[0];
  const fpsD = data.video.frameRate[1];
  const frameCount = data.video.frameCount;

  // Frame numbers and times, as Reelmark counts them: frame n starts at n frame durations.
  function frameOfPresentationTime(seconds) { return Math.max(0, Math.round(seconds * fpsN / fpsD)); }
  function frameOfPosition(seconds) { return Math.max(0, Math.floor(seconds * fpsN / fpsD + 1e-6)); }
  function clampFrame(frame) { return Math.min(Math.max(frame, 0), Math.max(frameCount - 1, 0)); }
  function clockText(seconds) {
    const whole = Math.floor(seconds);
    const s = whole % 60;
    const m = Math.floor(whole / 60) % 60;
    const h = Math.floor(whole / 3600);
    const ss = String(s).padStart(2, '0');
    return h ? h + ':' + String(m).padStart(2, '0') + ':' + ss : m + ':' + ss;
  }
  function frameClock(frame) { return clockText(frame * fpsD / fpsN); }

  // The hotspot at a frame: a keyframe's rectangle, or the linear interpolation between
  // the keyframes around the frame, each corner truncated toward zero exactly as
  // Reelmark does; null outside the sequence's first..last keyframe.
  function hotspotAt(keyframes, frame) {
    const count = keyframes.length;
    if (!count || frame < keyframes[0][0] || frame > keyframes[count - 1][0]) return null;
    let lo = 0;
    let hi = count - 1;
    while (lo < hi) { // first keyframe whose frame is not less than frame
      const mid = (lo + hi) >> 1;
      if (keyframes[mid][0] < frame) lo = mid + 1; else hi = mid;
    }
    const after = keyframes[lo];
    if (after[0] === frame) return after.slice(1);
    const before = keyframes[lo - 1];
    const t = (frame - before[0]) / (after[0] - before[0]);
    const rect = [];
    for (let i = 1; i <= 4; i++) rect.push(Math.trunc((after[i] - before[i]) * t + before[i]));
    return rect;
  }

  // Where a link leads, for the tip and the accessible name.
  function linkOf(sequence) {
    const link = sequence.link || { type: 'none' };
    if (link.type === 'seek' && Number.isInteger(link.frame)) {
      return { href: '#frame-' + link.frame, seek: link.frame, where: 'Jump to ' + frameClock(link.frame) };
    }
    if (link.type === 'url' && typeof link.url === 'string') {
      // Web and mail addresses, and paths beside the page (play files); nothing that
      // could run script here.
      const relative = !/^[a-z][a-z0-9+.-]*:/i.test(link.url.replace(/[\u0000-\u0020\u007f]/g, ''));
      let url;
      try { url = new URL(link.url, document.baseURI); } catch (e) { return null; }
      if (!relative && !SAFE_SCHEMES.includes(url.protocol)) return null;
      let where = url.host || url.pathname.split('/').pop() || link.url;
      try { where = decodeURIComponent(where); } catch (e) { /* shown as written */ }
      return { href: url.href, where: where };
    }
    return null;
  }

  // One entry per sequence: its link, its hotspot element and its effect element.
  const sequences = data.sequences.map(function (sequence) {
    const link = linkOf(sequence);
    const anchor = document.createElement('a');
    anchor.className = 'hotspot';
    anchor.hidden = true;
    anchor.setAttribute('data-sequence', sequence.name);
    anchor.setAttribute('aria-label', sequence.description || sequence.name);
    if (link) anchor.href = link.href; else anchor.tabIndex = 0;
    anchor.addEventListener('click', function (event) { follow(event, entry); });
    anchor.addEventListener('pointerenter', function () { pointAt(entry); });
    anchor.addEventListener('pointerleave', function () { leave(entry); });
    anchor.addEventListener('focus', function () { showTip(entry); });
    anchor.addEventListener('blur', function () { hideTip(entry); });
    const effect = makeEffect(sequence.effect);
    const entry = { sequence: sequence, link: link, anchor: anchor, effect: effect, rect: null };
    return entry;
  });
  // Effects below every hotspot, so that no effect covers another sequence's hotspot.
  sequences.forEach(function (s) { if (s.effect) layer.appendChild(s.effect.element); });
  sequences.forEach(function (s) { layer.appendChild(s.anchor); });

  // The effects of Reelmark's library, drawn over the clean video.
  function makeEffect(name) {
    const kinds = {
      'Outline': 'fx-outline', 'Spotlight': 'fx-spotlight', 'Blur': 'fx-blur',
      'Greyscale outside': 'fx-greyscale', 'Brighten': 'fx-brighten', 'Pixelate': 'fx-pixelate',
    };
    const kind = kinds[name];
    if (!kind) return null;
    const element = document.createElement(kind === 'fx-pixelate' ? 'canvas' : 'div');
    element.className = 'fx ' + kind;
    element.hidden = true;
    return { kind: kind, element: element };
  }

  function placeEffect(effect, box, scale, r) {
    const element = effect.element;
    const width = r.right - r.left;
    const height = r.bottom - r.top;
    const shortSide = Math.min(width, height);
    if (effect.kind === 'fx-greyscale') {
      // The whole picture but the hotspot: a frame with a hole, filled even-odd.
      const x1 = r.left * scale, y1 = r.top * scale, x2 = r.right * scale, y2 = r.bottom * scale;
      element.style.clipPath = 'polygon(evenodd, 0 0, ' + box.width + 'px 0, ' + box.width + 'px ' +
        box.height + 'px, 0 ' + box.height + 'px, 0 0, ' + x1 + 'px ' + y1 + 'px, ' + x1 + 'px ' +
        y2 + 'px, ' + x2 + 'px ' + y2 + 'px, ' + x2 + 'px ' + y1 + 'px, ' + x1 + 'px ' + y1 + 'px)';
      return;
    }
    setBox(element, r, scale);
    if (effect.kind === 'fx-outline') {
      // Black, white, black bands growing with the picture, as Reelmark draws them.
      const line = Math.max(1, Math.floor(Math.min(data.video.width, data.video.height) / 240)) * scale;
      element.style.borderWidth = line + 'px';
      element.style.boxShadow = 'inset 0 0 0 ' + line + 'px #fff, inset 0 0 0 ' + 2 * line + 'px #000';
    } else if (effect.kind === 'fx-blur') {
      const radius = Math.min(Math.max(Math.floor(shortSide / 16), 1), 32);
      element.style.setProperty('--blur', (radius * scale * 0.6).toFixed(2) + 'px');
    } else if (effect.kind === 'fx-pixelate') {
      const block = Math.min(Math.max(Math.floor(shortSide / 8), 2), 64);
      const columns = Math.max(1, Math.ceil(width / block));
      const rows = Math.max(1, Math.ceil(height / block));
      if (element.width !== columns) element.width = columns;
      if (element.height !== rows) element.height = rows;
      try {
        element.getContext('2d').drawImage(video, r.left, r.top, columns * block, rows * block, 0, 0, columns, rows);
      } catch (e) { /* no picture yet */ }
    }
  }

  function setBox(element, r, scale) {
    element.style.left = r.left * scale + 'px';
    element.style.top = r.top * scale + 'px';
    element.style.width = (r.right - r.left) * scale + 'px';
    element.style.height = (r.bottom - r.top) * scale + 'px';
  }

  // The picture's box inside the video element (the letterbox taken away), in CSS pixels.
  function pictureBox() {
    const width = stage.clientWidth;
    const height = stage.clientHeight;
    const pictureWidth = video.videoWidth || data.video.width;
    const pictureHeight = video.videoHeight || data.video.height;
    const scale = Math.min(width / pictureWidth, height / pictureHeight);
    const w = pictureWidth * scale;
    const h = pictureHeight * scale;
    return { left: (width - w) / 2, top: (height - h) / 2, width: w, height: h };
  }

  let shownFrame = -1;

  // Puts every hotspot and effect where Reelmark has it at this frame.
  function place(frame) {
    shownFrame = frame;
    const box = pictureBox();
    layer.style.left = box.left + 'px';
    layer.style.top = box.top + 'px';
    layer.style.width = box.width + 'px';
    layer.style.height = box.height + 'px';
    const scale = box.width / data.video.width;
    for (const s of sequences) {
      const corners = hotspotAt(s.sequence.keyframes, frame);
      const visible = corners !== null;
      if (visible) {
        // Thousandths of the picture to picture pixels, truncated toward zero.
        const x1 = Math.trunc(corners[0] * data.video.width / 1000);
        const y1 = Math.trunc(corners[1] * data.video.height / 1000);
        const x2 = Math.trunc(corners[2] * data.video.width / 1000);
        const y2 = Math.trunc(corners[3] * data.video.height / 1000);
        s.rect = { left: Math.min(x1, x2), top: Math.min(y1, y2), right: Math.max(x1, x2), bottom: Math.max(y1, y2) };
        setBox(s.anchor, s.rect, scale);
        if (s.effect) placeEffect(s.effect, box, scale, s.rect);
      } else {
        s.rect = null;
        if (s.anchor === document.activeElement) s.anchor.blur();
        if (s.anchor === pointed) leave(s);
      }
      if (s.anchor.hidden === visible) s.anchor.hidden = !visible;
      if (s.effect && s.effect.element.hidden === visible) s.effect.element.hidden = !visible;
    }
    player.setAttribute('data-frame', String(frame));
    seekBar.value = String(frame);
    timeText.textContent = clockText(video.currentTime || 0) + ' / ' + clockText(frameCount * fpsD / fpsN);
    if (tipOwner) moveTip(tipOwner);
  }

  // Per presented frame where the browser says which frame it presents; otherwise on
  // every time update and seek.
  if ('requestVideoFrameCallback' in HTMLVideoElement.prototype) {
    const onFrame = function (now, metadata) {
      place(frameOfPresentationTime(metadata.mediaTime));
      video.requestVideoFrameCallback(onFrame);
    };
    video.requestVideoFrameCallback(onFrame);
  } else {
    const onTime = function () { place(frameOfPosition(video.currentTime)); };
    video.addEventListener('timeupdate', onTime);
    video.addEventListener('seeked', onTime);
  }
  video.addEventListener('loadedmetadata', function () { place(Math.max(shownFrame, 0)); });
  new ResizeObserver(function () { place(Math.max(shownFrame, 0)); }).observe(stage);

  function seekToFrame(frame) {
    // The middle of the frame: no rounding of the container's clock can land before it.
    video.currentTime = (clampFrame(frame) + 0.5) * fpsD / fpsN;
  }

  function follow(event, entry) {
    event.stopPropagation();
    if (!entry.link) { event.preventDefault(); reveal(); return; }
    if (entry.link.seek !== undefined) {
      event.preventDefault();
      seekToFrame(entry.link.seek);
    }
  }

  // The tip: the description and where the hotspot leads.
  let tipOwner = null;
  function showTip(entry) {
    tipOwner = entry;
    tip.replaceChildren();
    const text = entry.sequence.description || entry.sequence.name;
    tip.append(document.createTextNode(text));
    if (entry.link) {
      const where = document.createElement('div');
      where.className = 'where';
      where.textContent = entry.link.where;
      tip.append(where);
    }
    tip.hidden = false;
    moveTip(entry);
  }
  function moveTip(entry) {
    if (!entry.rect) { hideTip(entry); return; }
    const box = pictureBox();
    const scale = box.width / data.video.width;
    const below = box.top + entry.rect.bottom * scale + 6;
    tip.style.left = Math.max(0, box.left + entry.rect.left * scale) + 'px';
    tip.style.top = (below + tip.offsetHeight < stage.clientHeight ? below : Math.max(0, box.top + entry.rect.top * scale - tip.offsetHeight - 6)) + 'px';
  }
  function hideTip(entry) {
    if (tipOwner !== entry) return;
    tipOwner = null;
    tip.hidden = true;
  }

  // Pausing while the pointer rests on a hotspot, when the viewer asked for it.
  let pointed = null;
  let pausedForPointer = false;
  function pointAt(entry) {
    pointed = entry.anchor;
    showTip(entry);
    if (document.getElementById('pause-on-hover').checked && !video.paused) {
      video.pause();
      pausedForPointer = true;
    }
  }
  function leave(entry) {
    if (pointed === entry.anchor) pointed = null;
    if (document.activeElement !== entry.anchor) hideTip(entry);
    if (pausedForPointer) {
      pausedForPointer = false;
      video.play();
    }
  }

  // Every hotspot on screen, outlined for a moment.
  let revealTimer = 0;
  function reveal() {
    player.classList.add('revealed');
    clearTimeout(revealTimer);
    revealTimer = setTimeout(function () { player.classList.remove('revealed'); }, REVEAL_MS);
  }
  layer.addEventListener('click', function (event) { if (event.target === layer) reveal(); });
  document.addEventListener('keydown', function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.target instanceof HTMLInputElement && event.target.type !== 'checkbox') return;
    if (event.key === 'h' || event.key === 'H') reveal();
  });
  const alwaysOutline = document.getElementById('always-outline');
  alwaysOutline.addEventListener('change', function () {
    player.classList.toggle('outlined', alwaysOutline.checked);
  });

  // Controls.
  function showPlayState() {
    playButton.textContent = video.paused ? '\u25B6' : '\u275A\u275A';
    playButton.setAttribute('aria-label', video.paused ? 'Play' : 'Pause');
  }
  playButton.addEventListener('click', function () {
    if (video.paused) video.play(); else video.pause();
  });
  video.addEventListener('play', showPlayState);
  video.addEventListener('pause', showPlayState);
  seekBar.max = String(Math.max(frameCount - 1, 0));
  seekBar.addEventListener('input', function () { seekToFrame(Number(seekBar.value)); });
  video.addEventListener('error', function () {
    showError('This browser cannot play ' + data.video.file + ' (' + data.video.type + ').');
  });

  function showError(text) {
    const error = document.getElementById('error');
    error.textContent = text;
    error.hidden = false;
  }

  if (data.title) {
    document.title = data.title;
    document.getElementById('title').textContent = data.title;
  }
  const source = document.createElement('source');
  source.src = data.video.file;
  source.type = data.video.type;
  video.appendChild(source);
  // The page's own API, for scripts around it.
  window.reelmark = { seekToFrame: seekToFrame, hotspotAt: hotspotAt, frame: function () { return shownFrame; } };
  place(0);
})();
