// The replay viewer: fetches the game's data and a replay, runs the play in
// the game's own code (vx-watch.wasm) one frame at a time and shows each
// frame's picture on the canvas, 60 frames a second at 1x.
//   watch.html?replay=URL[&frame=N]   N: open paused at frame N
'use strict';

const FRAME_MS = 1000 / 60;
const SPEEDS = [0.25, 0.5, 1, 2, 4, 8];
const $ = (id) => document.getElementById(id);

const viewer = {
  wasm: null,       // the compiled program, instantiated afresh for each run
  files: new Map(), // the game's data files, name -> bytes
  replayBytes: null,
  module: null,     // the instance of the run being shown
  api: null,
  busy: Promise.resolve(),  // seeks run one after another
  total: 0,         // frames of the whole run
  summary: '',
  playing: false,
  seeking: false,
  seekQueued: false,
  target: 1,        // the frame the queued seek goes to
  speed: 1,
  due: 0,           // frames owed to the clock while playing
  last: 0,          // the time of the previous animation frame
  ready: false,
  audio: null,      // the AudioContext, made at the first click or key
  soundOn: false,
  sounds: new Map(),  // samples id -> AudioBuffer
  voices: new Map(),  // slot -> the source playing on it
  voicesStarted: 0,
  image: null,
};

function showMessage(text) {
  const m = $('message');
  m.textContent = text;
  m.hidden = false;
  document.body.dataset.state = 'error';
  viewer.ready = false;
  viewer.playing = false;
  for (const c of document.querySelectorAll('#controls button, #controls select, #controls input'))
    c.disabled = true;
}

function bind(module) {
  const c = (name, ret, args) => module.cwrap(name, ret, args);
  return {
    start: c('vxViewerStart', 'number', ['number', 'number']),
    error: c('vxViewerError', 'string', []),
    step: c('vxViewerStep', 'number', ['number']),
    frame: c('vxViewerFrame', 'number', []),
    ended: c('vxViewerEnded', 'number', []),
    chain: c('vxViewerChain', 'number', []),
    ac: c('vxViewerBestFeverChain', 'number', []),
    score: c('vxViewerScore', 'string', []),
    summary: c('vxViewerSummary', 'string', []),
    pixels: c('vxCanvasPixels', 'number', []),
    kernels: c('vxSpanKernels', 'string', []),
    plays: c('vxSoundPlays', 'number', []),
    playSamples: c('vxSoundPlaySamples', 'number', ['number']),
    playSlot: c('vxSoundPlaySlot', 'number', ['number']),
    clearPlays: c('vxSoundClearPlays', null, []),
    samples: c('vxSoundSamples', 'number', ['number']),
    frames: c('vxSoundFrames', 'number', ['number']),
    channels: c('vxSoundChannels', 'number', ['number']),
    rate: c('vxSoundRate', 'number', ['number']),
  };
}

// The data files, fetched compressed and unpacked by the browser.
async function fetchData() {
  const listing = await fetch('data/index.json');
  if (!listing.ok) throw new Error('the game data could not be fetched (HTTP ' + listing.status + ')');
  const names = await listing.json();
  await Promise.all(names.map(async (name) => {
    const r = await fetch('data/' + name + '.gz');
    if (!r.ok) throw new Error('the game data file ' + name + ' could not be fetched (HTTP ' + r.status + ')');
    const unpacked = r.body.pipeThrough(new DecompressionStream('gzip'));
    viewer.files.set(name, new Uint8Array(await new Response(unpacked).arrayBuffer()));
  }));
}

async function fetchProgram() {
  const r = await fetch('vx-watch.wasm');
  if (!r.ok) throw new Error('the viewer program could not be fetched (HTTP ' + r.status + ')');
  viewer.wasm = await WebAssembly.compile(await r.arrayBuffer());
}

async function fetchReplay(url) {
  let r;
  try {
    r = await fetch(url);
  } catch (e) {
    throw new Error('the replay could not be fetched: ' + e.message);
  }
  if (!r.ok) throw new Error('the replay could not be fetched (HTTP ' + r.status + ')');
  return new Uint8Array(await r.arrayBuffer());
}

// The run from its first frame again, nothing run yet, in a fresh instance
// of the program: a run starts from the state of a program just started.
async function restart() {
  const module = await createViewerModule({
    locateFile: (name) => name,
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(viewer.wasm, imports).then((instance) => receive(instance));
      return {};
    },
  });
  module.FS.mkdir('/game');
  module.FS.mkdir('/game/data');
  for (const [name, bytes] of viewer.files) module.FS.writeFile('/game/data/' + name, bytes);
  const api = bind(module);
  const size = viewer.replayBytes.length;
  const ptr = module._malloc(Math.max(1, size));
  module.HEAPU8.set(viewer.replayBytes, ptr);
  if (api.start(ptr, size) !== 0) throw new Error(api.error());
  viewer.module = module;
  viewer.api = api;
  viewer.sounds.clear();
  stopVoices();
}

function draw() {
  const ptr = viewer.api.pixels();
  const bytes = viewer.module.HEAPU8.subarray(ptr, ptr + 640 * 480 * 4);
  viewer.image.data.set(bytes);
  $('screen').getContext('2d').putImageData(viewer.image, 0, 0);
}

function timeText(frames) {
  const hundredths = Math.floor(frames * 100 / 60);
  const m = Math.floor(hundredths / 6000);
  const s = (hundredths % 6000) / 100;
  return m + ':' + s.toFixed(2).padStart(5, '0');
}

function showStatus() {
  const f = viewer.api.frame();
  $('frame').textContent = f + ' / ' + viewer.total;
  $('time').textContent = timeText(f);
  $('score').textContent = viewer.api.score();
  $('chain').textContent = viewer.api.chain();
  $('ac').textContent = viewer.api.ac();
  $('seek').value = Math.max(1, f);
  if (viewer.api.ended()) $('summary').textContent = viewer.api.summary();
  document.body.dataset.frame = f;
}

function stopVoices() {
  for (const v of viewer.voices.values()) {
    try { v.stop(); } catch (e) { /* already ended */ }
  }
  viewer.voices.clear();
}

// The sounds the frames just run asked for, played when the sound is on.
function playSounds() {
  const api = viewer.api;
  const n = api.plays();
  if (viewer.soundOn && viewer.audio && viewer.speed <= 2) {
    for (let i = 0; i < n; ++i) {
      const id = api.playSamples(i), slot = api.playSlot(i);
      let buffer = viewer.sounds.get(id);
      if (!buffer) {
        const frames = api.frames(id), channels = api.channels(id);
        if (frames === 0) continue;
        buffer = viewer.audio.createBuffer(channels, frames, api.rate(id));
        const all = viewer.module.HEAPF32.subarray(api.samples(id) >> 2, (api.samples(id) >> 2) + frames * channels);
        for (let c = 0; c < channels; ++c) {
          const out = buffer.getChannelData(c);
          for (let k = 0; k < frames; ++k) out[k] = all[k * channels + c];
        }
        viewer.sounds.set(id, buffer);
      }
      const old = viewer.voices.get(slot);
      if (old) { try { old.stop(); } catch (e) { /* ended */ } }
      const source = viewer.audio.createBufferSource();
      source.buffer = buffer;
      source.playbackRate.value = viewer.speed;
      source.connect(viewer.audio.destination);
      source.start();
      viewer.voices.set(slot, source);
      ++viewer.voicesStarted;
    }
  }
  api.clearPlays();
}

// Runs frames until the run has reached frame target (from its start when
// it is already there or past it); only the last one is drawn. Seeks run
// one after another, and of those asked while one runs (a dragged seek bar)
// only the last is made.
function seek(target) {
  viewer.target = target;
  viewer.seeking = true;
  if (viewer.seekQueued) return viewer.busy;
  viewer.seekQueued = true;
  viewer.busy = viewer.busy.then(async () => {
    viewer.seekQueued = false;
    const to = Math.max(1, Math.min(viewer.total, Math.round(viewer.target)));
    if (viewer.api.frame() >= to) await restart();
    while (viewer.api.frame() < to - 1 && viewer.api.step(0)) {
    }
    viewer.api.step(1);
    viewer.api.clearPlays();
    stopVoices();
    draw();
    showStatus();
  }).catch((e) => showMessage('This replay cannot be shown: ' + e.message))
    .finally(() => { if (!viewer.seekQueued) viewer.seeking = false; });
  return viewer.busy;
}

// One frame on, shown, after any seek still running.
function stepShown() {
  setPlaying(false);
  viewer.busy = viewer.busy.then(() => {
    if (stepOnce()) {
      draw();
      showStatus();
    }
  });
  return viewer.busy;
}

function stepOnce() {
  if (viewer.api.ended()) return false;
  viewer.api.step(1);
  playSounds();
  return true;
}

function setPlaying(on) {
  viewer.playing = on && !viewer.api.ended();
  viewer.due = 0;
  viewer.last = performance.now();
  $('play').textContent = viewer.playing ? 'Pause' : 'Play';
  document.body.dataset.playing = viewer.playing ? 'yes' : 'no';
  if (!viewer.playing) stopVoices();
}

function tick(now) {
  if (viewer.playing && !viewer.seeking) {
    viewer.due += (now - viewer.last) / FRAME_MS * viewer.speed;
    // A tab in the background does not make up for lost time at once.
    viewer.due = Math.min(viewer.due, 8 * viewer.speed + 1);
    let ran = false;
    while (viewer.due >= 1 && stepOnce()) {
      viewer.due -= 1;
      ran = true;
    }
    if (ran) {
      draw();
      showStatus();
    }
    if (viewer.api.ended()) setPlaying(false);
  }
  viewer.last = now;
  requestAnimationFrame(tick);
}

function setSpeed(speed) {
  viewer.speed = speed;
  $('speed').value = String(speed);
}

function changeSpeed(by) {
  const i = SPEEDS.indexOf(viewer.speed);
  setSpeed(SPEEDS[Math.max(0, Math.min(SPEEDS.length - 1, i + by))]);
}

function setSound(on) {
  if (on && !viewer.audio) viewer.audio = new AudioContext();
  viewer.soundOn = on;
  if (on) viewer.audio.resume();
  else stopVoices();
  $('sound').textContent = on ? 'Sound: on' : 'Sound: off';
}

function toggleFull() {
  const v = $('viewer');
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (v.requestFullscreen) {
    v.requestFullscreen().catch(() => v.classList.toggle('full'));
    return;
  }
  v.classList.toggle('full', !document.fullscreenElement && !v.classList.contains('full'));
}

function wireControls() {
  $('play').addEventListener('click', () => setPlaying(!viewer.playing));
  $('step').addEventListener('click', stepShown);
  $('speed').addEventListener('change', (e) => setSpeed(Number(e.target.value)));
  $('seek').addEventListener('input', (e) => { setPlaying(false); seek(Number(e.target.value)); });
  $('sound').addEventListener('click', (e) => { e.stopPropagation(); setSound(!viewer.soundOn); });
  $('full').addEventListener('click', toggleFull);
  document.addEventListener('fullscreenchange', () =>
    $('viewer').classList.toggle('full', !!document.fullscreenElement));
  // Browsers let a page sound only after the viewer's first click or key.
  const firstGesture = () => {
    document.removeEventListener('pointerdown', firstGesture, true);
    document.removeEventListener('keydown', firstGesture, true);
    if (!viewer.audio) setSound(true);
  };
  document.addEventListener('pointerdown', firstGesture, true);
  document.addEventListener('keydown', firstGesture, true);
  document.addEventListener('keydown', (e) => {
    if (!viewer.ready || e.altKey || e.ctrlKey || e.metaKey) return;
    const f = viewer.api.frame();
    switch (e.key) {
      case ' ': case 'k': setPlaying(!viewer.playing); break;
      case '.': case 'ArrowRight': stepShown(); break;
      case ',': case 'ArrowLeft': setPlaying(false); seek(f - 1); break;
      case 'PageUp': setPlaying(false); seek(f - 600); break;
      case 'PageDown': setPlaying(false); seek(f + 600); break;
      case 'Home': setPlaying(false); seek(1); break;
      case 'End': setPlaying(false); seek(viewer.total); break;
      case '+': case '=': changeSpeed(1); break;
      case '-': changeSpeed(-1); break;
      case 's': setSound(!viewer.soundOn); break;
      case 'f': toggleFull(); break;
      default: return;
    }
    e.preventDefault();
  });
}

async function main() {
  const params = new URLSearchParams(location.search);
  const replayUrl = params.get('replay');
  wireControls();
  viewer.image = new ImageData(640, 480);
  const ctx = $('screen').getContext('2d');
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, 640, 480);
  if (!replayUrl) {
    showMessage('No replay to watch: open this page as watch.html?replay=ADDRESS of a .rpy file.');
    return;
  }
  try {
    [viewer.replayBytes] = await Promise.all([fetchReplay(replayUrl), fetchProgram(), fetchData()]);
    // A first pass, not drawn, tells the run's length and its outcome.
    await restart();
    while (viewer.api.step(0)) {
    }
    viewer.total = viewer.api.frame();
    viewer.summary = viewer.api.summary();
    $('summary').textContent = viewer.summary;
    $('seek').max = String(viewer.total);
  } catch (e) {
    showMessage('This replay cannot be shown: ' + (e && e.message ? e.message : String(e)));
    return;
  }
  viewer.ready = true;
  document.body.dataset.kernels = viewer.api.kernels();
  const start = Number.parseInt(params.get('frame') || '', 10);
  const paused = Number.isFinite(start) && start >= 1;
  await seek(paused ? start : 1);
  setPlaying(!paused);
  document.body.dataset.state = document.body.dataset.state || 'ready';
  requestAnimationFrame(tick);
}

// For the page's tests and benchmarks.
window.vxViewer = {
  seek: (n) => seek(n),
  settled: () => viewer.busy,
  sound: () => ({ on: viewer.soundOn, state: viewer.audio ? viewer.audio.state : 'none',
    started: viewer.voicesStarted }),
  frame: () => viewer.api.frame(),
  total: () => viewer.total,
  // SHA-256 of the canvas's RGBA bytes, as hex.
  canvasHash: async () => {
    const data = $('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    const digest = await crypto.subtle.digest('SHA-256', data);
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
  },
};

main();
