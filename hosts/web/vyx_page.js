// The page's side of the web host (hosts/web/web_host.h): the module's
// loading, the canvas, its text copy for screen readers, the speaker, the on-screen keys and swipes of a
// touch screen, the end of a run, and documents dropped onto the page. The
// module (vyx.js) calls the vyx* functions of Module; it offers the page
// Module.vyxRunAgain(), Module.vyxPressKey(name), Module.vyxOpenDocument(bytes)
// and Module.vyxLargestDocument, and takes Module.vyxSiteDocument, the
// bytes of a site's own document, at its start. The page speaks Czech to a
// browser that prefers Czech to English, English to any other.
'use strict';

var Module = (function () {
  const kWidth = 720, kHeight = 400;
  const kVolume = 0.08;  // a square wave at full scale is harsh
  const kTitle = 'vyx – ';
  const kNoteShowsMs = 8000;
  const kSwipePx = 40;  // a shorter move of a finger is a tap
  // An announcement leaves the live region a while after it came, so that
  // browse mode meets the screen's text once, in the text copy.
  const kSaidStaysMs = 3000;

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  // Desynchronized: a picture goes to the screen without the page's
  // compositing, which otherwise keeps the browser busy for a while after
  // each (in headless chromium a put a second costs 1% of a core, 0.4% so).
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const keys = document.getElementById('keys');
  const text = document.getElementById('text');
  const said = document.getElementById('said');
  const note = document.getElementById('note');
  const end = document.getElementById('end');
  const ended = document.getElementById('ended');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const file = document.getElementById('file');

  // The page's words in English and in Czech. The English ones of the page
  // itself are those of index.html, which Czech replaces at the start.
  const kWords = {
    en: {
      number: 'en', decimal: '.',
      bytes: (n) => 'bytes',
      tooBig: (name, size, most) => `“${name}” is not opened: it is ${size}, and the page ` +
                                    `opens documents of up to ${most}.`,
      cut: (name, held, from, lines) => `“${name}” is cut: the viewer holds ${held} lines, ` +
                                        `and the text from line ${from} of ${lines} on is left out.`,
      binary: (name) => `“${name}” is not opened: it looks like a binary file (NUL bytes or ` +
                        'mostly control characters), not a text.',
      tooLarge: (name, most) => `“${name}” is not opened: the page opens documents of up to ` +
                                `${most}.`,
      noMemory: (name) => `“${name}” is not opened: the browser gave the page too little ` +
                          'memory for it.',
      unread: (name) => `“${name}” could not be read.`,
      ended: (exitStatus, broken) => 'The viewer has ended' +
                                     (exitStatus !== 255 ? '.' : broken ? ' with Ctrl-Break.'
                                                                        : ' (Esc).'),
      exitStatus: 'exit status ',
      stopped: 'The viewer has stopped: the page met a fault. Run again loads it anew.',
      siteUnread: "The site's document could not be loaded: the viewer shows its own guide.",
    },
    cs: {
      number: 'cs', decimal: ',',
      // Czech counts 1 bajt, 2 to 4 bajty, 5 and more bajtů.
      bytes: (n) => n === 1 ? 'bajt' : n >= 2 && n <= 4 ? 'bajty' : 'bajtů',
      tooBig: (name, size, most) => `„${name}“ se neotevře: má ${size} a stránka otevírá ` +
                                    `dokumenty nejvýše do ${most}.`,
      cut: (name, held, from, lines) => `Dokument „${name}“ je zkrácen: prohlížeč pojme ${held} řádků ` +
                                        `a text od řádku ${from} z ${lines} dál je vynechán.`,
      binary: (name) => `„${name}“ se neotevře: vypadá jako binární soubor (bajty NUL nebo ` +
                        'převážně řídicí znaky), ne jako text.',
      tooLarge: (name, most) => `„${name}“ se neotevře: stránka otevírá dokumenty nejvýše ` +
                                `do ${most}.`,
      noMemory: (name) => `„${name}“ se neotevře: webový prohlížeč dal stránce na tento ` +
                          'dokument příliš málo paměti.',
      unread: (name) => `„${name}“ nelze přečíst.`,
      ended: (exitStatus, broken) => 'Prohlížeč skončil' +
                                     (exitStatus !== 255 ? '.' : broken ? ' klávesami Ctrl-Break.'
                                                                        : ' (Esc).'),
      exitStatus: 'návratový kód ',
      stopped: 'Prohlížeč se zastavil: stránka narazila na chybu. Spustit znovu načte stránku ' +
               'od začátku.',
      siteUnread: 'Dokument těchto stránek se nepodařilo načíst: prohlížeč ukazuje svého ' +
                  'vlastního průvodce.',
      // The page's own words: [selector, attribute or text, Czech].
      page: [
        ['meta[name=description]', 'content', 'vyx, celoobrazovkový prohlížeč textu z dob ' +
         'DOSu na vlastním počítači ve webovém prohlížeči: přečtěte si jeho průvodce, nebo ' +
         'otevřete svůj text.'],
        ['header p', 'text', 'Prohlížeč textu z dob DOSu na vlastním počítači: zobrazuje ' +
         'svého průvodce; PgDn obrací stránku, Esc končí.'],
        ['#open', 'text', 'Otevřít dokument…'],
        ['#open', 'title', 'nebo na stránku přetáhněte vyx!!!.TXT či text v UTF-8'],
        ['#screen', 'aria-label', 'Obrazovka prohlížeče; následuje její text'],
        ['#text', 'aria-label', 'Text obrazovky'],
        ['#keys', 'aria-label', 'Klávesy'],
        ['#again', 'text', 'Spustit znovu'],
      ],
    },
  };
  // Czech where the browser asks for Czech before any English.
  const language = (() => {
    for (const tag of navigator.languages || [navigator.language || 'en']) {
      const primary = String(tag).toLowerCase().split('-')[0];
      if (primary === 'cs') return 'cs';
      if (primary === 'en') return 'en';
    }
    return 'en';
  })();
  const words = kWords[language];
  if (words.page) {
    document.documentElement.lang = language;
    for (const [selector, where, said] of words.page) {
      const element = document.querySelector(selector);
      if (where === 'text') element.textContent = said;
      else element.setAttribute(where, said);
    }
  }

  // What a test or a measurement reads: when the page loaded, when the
  // first run started and when the run's first picture that is not all
  // black was drawn (performance.now()), the runs started, the tones asked
  // for and those that sounded, the run's exit status, and the documents
  // refused, and what the live region announced.
  const page = window.vyxPage = {load: null, started: null, firstLight: null, runs: 0, tones: [],
                                 sounded: 0, exitStatus: null, refused: 0, announced: []};
  window.addEventListener('load', () => { page.load = performance.now(); });

  // The service worker keeps the page's files, so that it opens offline.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('service_worker.js').catch(() => {});
    });
  }

  // A touch screen gets the on-screen keys (the style shows them for a
  // coarse pointer already).
  const touch = navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
  document.body.classList.toggle('touch', touch);

  // The style lays the picture out as the largest 4:3 in the room left;
  // this rounds it down to whole device pixels, drawn sharp when the 720
  // columns fall on a whole multiple of them, smoothed between.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(stage.clientWidth, stage.clientHeight * 4 / 3);
    const width = Math.floor(Math.max(0, room) * ratio);
    const height = Math.floor(width * 3 / 4);
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    canvas.classList.toggle('sharp', width % kWidth === 0);
  }
  window.addEventListener('resize', fit);
  fit();

  // A site of a document of its own (vyx-pack --site) names the document's
  // file on its title: fetched meanwhile, it is what the module opens in
  // place of the bundled one (Module.vyxSiteDocument). Should it not come,
  // the bundled one is shown, and the page says so.
  const siteDocument = document.querySelector('title').dataset.document;
  const served = !siteDocument ? Promise.resolve(null) : fetch(siteDocument).then((answer) => {
    if (!answer.ok) throw new Error(answer.status);
    return answer.arrayBuffer();
  });
  // Taken up below, once the module is due; handled now, so that a fetch that
  // fails before then is no unhandled rejection.
  served.catch(() => {});

  // The module comes once the page's first picture is laid out: its script
  // and its 230 KB are nothing the first paint waits for.
  requestAnimationFrame(() => setTimeout(() => {
    served.then((bytes) => {
      Module.vyxSiteDocument = bytes && new Uint8Array(bytes);
    }, () => {
      document.title = kTitle + 'vyx!!!.TXT';
      say(words.siteUnread);
    }).then(() => {
      const script = document.createElement('script');
      script.src = 'vyx.js';
      document.body.appendChild(script);
    });
  }, 0));

  function lit(rgba) {
    for (let i = 0; i < rgba.length; i += 4) {
      if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return true;
    }
    return false;
  }

  // The text copy: one element a row, each changed only when its row did.
  const rows = [];
  for (let row = 0; row < 25; ++row) {
    rows.push(text.appendChild(document.createElement('div')));
  }
  let saidTimer = 0;
  function showText(all, announced) {
    all.split('\n').forEach((line, row) => {
      if (rows[row] && rows[row].textContent !== line) rows[row].textContent = line;
    });
    if (!announced) return;
    said.textContent = announced;
    page.announced.push(announced);
    clearTimeout(saidTimer);
    saidTimer = setTimeout(() => { said.textContent = ''; }, kSaidStaysMs);
  }

  // Browsers let a page sound only after a gesture: the first key or touch.
  // The context sleeps while nothing sounds (a running context's audio
  // thread wakes hundreds of times a second, sounding or not) and wakes
  // for a tone.
  let audio = null, oscillator = null, volume = null;
  function rest() {
    if (audio && audio.state === 'running') audio.suspend();
  }
  function startAudio() {
    if (!audio) {
      audio = new AudioContext();
      volume = audio.createGain();
      volume.gain.value = kVolume;
      volume.connect(audio.destination);
    }
    if (oscillator) {
      if (audio.state === 'suspended') audio.resume();
    } else {
      rest();
    }
  }
  window.addEventListener('keydown', startAudio, true);
  window.addEventListener('pointerdown', startAudio, true);

  function stopOscillator() {
    if (!oscillator) return;
    oscillator.onended = null;
    oscillator.stop();
    oscillator.disconnect();
    oscillator = null;
  }

  function toneOff() {
    stopOscillator();
    rest();
  }

  function tone(hz, ms) {
    page.tones.push([hz, ms]);
    if (!audio) return;
    stopOscillator();
    if (audio.state === 'suspended') audio.resume();
    const sounding = audio.createOscillator();
    oscillator = sounding;
    sounding.type = 'square';
    sounding.frequency.value = hz;
    sounding.connect(volume);
    // A tone of its own length ends by itself: the context rests after it.
    sounding.onended = () => {
      if (oscillator === sounding) toneOff();
    };
    sounding.start();
    page.sounded += 1;
    if (ms >= 0) sounding.stop(audio.currentTime + ms / 1000);
  }

  // A key that works a control of the page (Enter or Space on a button) is
  // the control's, not the PC's: this listener comes before the module's.
  window.addEventListener('keydown', (event) => {
    const control = event.target instanceof Element && event.target.closest('button, input');
    if (control && (event.key === 'Enter' || event.key === ' ')) event.stopImmediatePropagation();
  }, true);

  function press(name) {
    if (Module.vyxPressKey) Module.vyxPressKey(name);
  }
  // A finger presses a key when it lifts on it: the browser's click may not
  // come for a tap right after a swipe. The mouse and the keyboard click.
  const byFinger = (event) => event.pointerType === 'touch' || event.pointerType === 'pen';
  keys.addEventListener('pointerup', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button || !byFinger(event)) return;
    const box = button.getBoundingClientRect();
    if (event.clientX < box.left || event.clientX > box.right || event.clientY < box.top ||
        event.clientY > box.bottom) {
      return;  // slid off the key
    }
    press(button.dataset.key);
  });
  keys.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (button && !byFinger(event)) press(button.dataset.key);
  });

  // A swipe on the picture turns the page: up for the next, down for the
  // one before, as a finger pushes a sheet.
  let swipe = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    swipe = {id: event.pointerId, x: event.clientX, y: event.clientY};
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!swipe || swipe.id !== event.pointerId) return;
    const dx = event.clientX - swipe.x, dy = event.clientY - swipe.y;
    swipe = null;
    if (Math.abs(dy) < kSwipePx || Math.abs(dy) < 2 * Math.abs(dx)) return;
    press(dy < 0 ? 'PgDn' : 'PgUp');
  });
  canvas.addEventListener('pointercancel', () => { swipe = null; });

  // A note in words, for a while.
  let noteTimer = 0;
  function say(words) {
    note.textContent = words;
    note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => { note.hidden = true; }, kNoteShowsMs);
  }

  function sizeInWords(bytes) {
    const mib = bytes / (1 << 20);
    if (mib < 1) return Math.ceil(bytes / 1024) + ' KiB';
    return (Number.isInteger(mib) ? String(mib) : mib.toFixed(1).replace('.', words.decimal)) +
           ' MiB';
  }
  // A size beside the bound it passes, both in bytes where the rounded
  // figures would read as the same ("1.0 MiB", "1 MiB").
  function sizesInWords(bytes, bound) {
    const size = sizeInWords(bytes), most = sizeInWords(bound);
    if (size.replace(words.decimal + '0 ', ' ') !== most) return [size, most];
    const exactly = (n) => n.toLocaleString(words.number) + ' ' + words.bytes(n);
    return [exactly(bytes), `${exactly(bound)} (${most})`];
  }

  // A document replaces the run that goes on, or starts one after the end;
  // one that the page cannot take is refused in words, and the run goes on.
  function refuse(words) {
    page.refused += 1;
    say(words);
  }
  function open(chosen) {
    if (!chosen || !Module.vyxOpenDocument) return;
    const largest = Module.vyxLargestDocument;
    const name = Module.vyxQuoted(chosen.name);
    if (chosen.size > largest) {
      const [size, most] = sizesInWords(chosen.size, largest);
      refuse(words.tooBig(name, size, most));
      return;
    }
    chosen.arrayBuffer().then((bytes) => {
      const answer = Module.vyxOpenDocument(new Uint8Array(bytes));
      if (answer === 'opened') {
        document.title = kTitle + name;
        note.hidden = true;
        const [leftOutFrom, lines] = Module.vyxOpenedLines();
        if (leftOutFrom) {
          say(words.cut(name, leftOutFrom - 1, leftOutFrom, lines));
        }
      } else if (answer === 'binary') {
        refuse(words.binary(name));
      } else if (answer === 'too large') {
        refuse(words.tooLarge(name, sizeInWords(largest)));
      } else {
        refuse(words.noMemory(name));
      }
    }, () => refuse(words.unread(name)));
  }
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    open(event.dataTransfer && event.dataTransfer.files[0]);
  });
  file.addEventListener('change', () => {
    open(file.files[0]);
    file.value = '';
  });
  document.getElementById('open').addEventListener('click', () => file.click());
  again.addEventListener('click', () => {
    if (Module.vyxRunAgain) Module.vyxRunAgain();
    else location.reload();  // the module stopped: only a new page brings it back
  });

  function showEnd(words, small) {
    ended.textContent = words;
    status.textContent = small;
    end.hidden = false;
    document.body.classList.add('ended');  // the on-screen keys have nothing to press
    again.focus();
  }

  return {
    // The whole frame, of which rows firstRow to firstRow + rows - 1 changed.
    vyxPresent(rgba, firstRow, rows) {
      context.putImageData(new ImageData(rgba, kWidth, kHeight), 0, 0, 0, firstRow, kWidth, rows);
      if (page.firstLight === null && lit(rgba)) page.firstLight = performance.now();
    },
    vyxText: showText,
    vyxTone: tone,
    vyxToneOff: toneOff,
    vyxStarted() {
      end.hidden = true;
      document.body.classList.remove('ended');
      if (page.started === null) page.started = performance.now();
      page.runs += 1;
      page.firstLight = page.exitStatus = null;
    },
    vyxEnded(exitStatus, broken) {
      page.exitStatus = exitStatus;
      showEnd(words.ended(exitStatus, broken), words.exitStatus + exitStatus);
    },
    // The module itself failed: nothing of it runs any more.
    onAbort(what) {
      Module.vyxRunAgain = Module.vyxPressKey = Module.vyxOpenDocument = null;
      showEnd(words.stopped, String(what));
    },
  };
})();
