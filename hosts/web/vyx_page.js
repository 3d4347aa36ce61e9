// The page's side of the web host (hosts/web/web_host.h): the canvas, the
// speaker, the end of a run, and documents dropped onto the page. The module
// (vyx.js) calls the vyx* functions of Module; it offers the page
// Module.vyxRunAgain() and Module.vyxOpenDocument(bytes).
'use strict';

var Module = (function () {
  const kWidth = 720, kHeight = 400;
  const kVolume = 0.08;  // a square wave at full scale is harsh

  const canvas = document.getElementById('screen');
  // Desynchronized: a picture goes to the screen without the page's
  // compositing, which otherwise keeps the browser busy for a while after
  // each (in headless chromium a put a second costs 1% of a core, 0.4% so).
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const end = document.getElementById('end');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const file = document.getElementById('file');

  // What a test or a measurement reads: when the page loaded, when the
  // first run started and when the run's first picture that is not all
  // black was drawn (performance.now()), the runs started, the tones asked
  // for and those that sounded, and the run's exit status.
  const page = window.vyxPage = {load: null, started: null, firstLight: null, runs: 0, tones: [],
                                 sounded: 0, exitStatus: null};
  window.addEventListener('load', () => { page.load = performance.now(); });

  // The largest 4:3 picture that fits the window, in whole device pixels;
  // drawn sharp when the 720 columns fall on a whole multiple of them,
  // smoothed between.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(Math.min(innerWidth, innerHeight * 4 / 3) * ratio);
    const height = Math.floor(width * 3 / 4);
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    canvas.classList.toggle('sharp', width % kWidth === 0);
  }
  window.addEventListener('resize', fit);
  fit();

  function lit(rgba) {
    for (let i = 0; i < rgba.length; i += 4) {
      if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return true;
    }
    return false;
  }

  // Browsers let a page sound only after a gesture: the first key or click.
  let audio = null, oscillator = null, volume = null;
  function startAudio() {
    if (!audio) {
      audio = new AudioContext();
      volume = audio.createGain();
      volume.gain.value = kVolume;
      volume.connect(audio.destination);
    }
    if (audio.state === 'suspended') audio.resume();
  }
  window.addEventListener('keydown', startAudio, true);
  window.addEventListener('pointerdown', startAudio, true);

  function toneOff() {
    if (!oscillator) return;
    oscillator.stop();
    oscillator.disconnect();
    oscillator = null;
  }

  function tone(hz, ms) {
    page.tones.push([hz, ms]);
    if (!audio) return;
    toneOff();
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    oscillator.connect(volume);
    oscillator.start();
    page.sounded += 1;
    if (ms >= 0) oscillator.stop(audio.currentTime + ms / 1000);
  }

  // A document replaces the run that goes on, or starts one after the end.
  function open(chosen) {
    if (!chosen || !Module.vyxOpenDocument) return;
    chosen.arrayBuffer().then((bytes) => Module.vyxOpenDocument(new Uint8Array(bytes)));
  }
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    open(event.dataTransfer.files[0]);
  });
  file.addEventListener('change', () => {
    open(file.files[0]);
    file.value = '';
  });
  again.addEventListener('click', () => Module.vyxRunAgain());

  // The way to open a document shows while the pointer moves, and then goes
  // away from the screen's corner.
  const kPointerShowsMs = 3000;
  let pointerTimer = 0;
  window.addEventListener('pointermove', () => {
    document.body.classList.add('pointer');
    clearTimeout(pointerTimer);
    pointerTimer = setTimeout(() => document.body.classList.remove('pointer'), kPointerShowsMs);
  });

  return {
    // The whole frame, of which rows firstRow to firstRow + rows - 1 changed.
    vyxPresent(rgba, firstRow, rows) {
      context.putImageData(new ImageData(rgba, kWidth, kHeight), 0, 0, 0, firstRow, kWidth, rows);
      if (page.firstLight === null && lit(rgba)) page.firstLight = performance.now();
    },
    vyxTone: tone,
    vyxToneOff: toneOff,
    vyxStarted() {
      end.hidden = true;
      if (page.started === null) page.started = performance.now();
      page.runs += 1;
      page.firstLight = page.exitStatus = null;
    },
    vyxEnded(exitStatus) {
      page.exitStatus = exitStatus;
      status.textContent = 'vyx ended with exit status ' + exitStatus + '.';
      end.hidden = false;
      again.focus();
    },
  };
})();
