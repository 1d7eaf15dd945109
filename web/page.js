'use strict';
// Starts the game on the page: checks for WebGL 2, downloads the asset bundle behind a progress bar,
// brings the saved progress back from IndexedDB and hands over to the game. Whatever fails is said on
// the page, never left as a blank canvas or a half-started game.
(function () {
  const overlay = document.getElementById('overlay');
  const fill = document.getElementById('fill');
  const message = document.getElementById('message');
  const retry = document.getElementById('retry');
  const notice = document.getElementById('notice');
  const kBundle = 'waybound.data';
  const kGame = 'waybound.js';
  const kSaveFolder = '/data';

  function showProblem(text, retryAction) {
    overlay.classList.remove('gone');
    document.getElementById('bar').style.display = 'none';
    message.textContent = text;
    retry.style.display = retryAction ? 'inline-block' : 'none';
    retry.onclick = retryAction;
    console.error('waybound: ' + text);
  }

  function showNotice(text) {
    notice.textContent = text;
    notice.style.display = 'block';
    setTimeout(() => { notice.style.display = 'none'; }, 8000);
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    showProblem('Waybound needs WebGL 2, which this browser does not offer or has switched off. ' +
                'A current Chrome, Firefox or Safari has it.', null);
    return;
  }

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('waybound: no offline copy: ' + e.message));
  }

  // IndexedDB holds the save; without it (private browsing) the game plays on and says so once.
  let unsaved = false;
  function noSaves(why) {
    if (unsaved) return;
    unsaved = true;
    console.warn('waybound: progress is not saved: ' + why);
    showNotice('This browser does not let the game keep its progress (private browsing?): playing unsaved.');
  }

  function mountSaves() {
    FS.mkdir(kSaveFolder);
    if (!window.indexedDB) {
      noSaves('no IndexedDB');
      return;
    }
    Module.addRunDependency('wb-saves');
    try {
      FS.mount(IDBFS, {}, kSaveFolder);
      FS.syncfs(true, (error) => {
        if (error) noSaves(String(error.message || error));
        Module.removeRunDependency('wb-saves');
      });
    } catch (e) {
      noSaves(e.message);
      Module.removeRunDependency('wb-saves');
    }
  }

  let bundle = null;
  let gameLoaded = false;
  let gameRunning = false;

  window.Module = {
    canvas: document.getElementById('canvas'),
    // The game's options from the address, one per "arg" (e.g. ?arg=--stats&arg=--frames&arg=600).
    arguments: new URLSearchParams(location.search).getAll('arg'),
    preRun: [mountSaves],
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    // The bundle was downloaded by the page; the game's loader checks its size against the build's.
    getPreloadedPackage(name, size) {
      if (!bundle || bundle.byteLength !== size) {
        const got = bundle ? bundle.byteLength : 0;
        bundle = null;
        showProblem('The game\'s data arrived cut short (' + got + ' of ' + size + ' bytes). Try again.',
                    () => location.reload());
        throw new Error('waybound: the asset bundle is ' + got + ' bytes, not ' + size);
      }
      const data = bundle;
      bundle = null;
      return data;
    },
    onRuntimeInitialized() {
      gameRunning = true;
      overlay.classList.add('gone');
    },
    onAbort(what) {
      showProblem('The game stopped (' + what + '). Reload to start again.', () => location.reload());
    },
    // Called by the game after it wrote the save: carries the data folder over to IndexedDB.
    wbFlushSaves() {
      if (unsaved) return;
      FS.syncfs(false, (error) => { if (error) noSaves(String(error.message || error)); });
    },
  };

  // Read-only view of the running game, for tests and the console: level, coins, warriors, paused,
  // building and button positions in CSS pixels. Null until the game has booted. With the address's
  // ?arg=--record&arg=FILE, recording is the match so far as `sim play --script` replays it (a bug
  // report anyone can replay); null otherwise.
  Object.defineProperty(window, 'waybound', {
    value: Object.freeze({
      get state() {
        return gameRunning ? JSON.parse(Module.UTF8ToString(Module._wb_state())) : null;
      },
      get recording() {
        const text = gameRunning ? Module._wb_recording() : 0;
        return text ? Module.UTF8ToString(text) : null;
      },
      get saving() { return !unsaved; },
    }),
  });

  function loadGame() {
    gameLoaded = true;
    message.textContent = 'Starting…';
    const script = document.createElement('script');
    script.src = kGame;
    script.onerror = () => showProblem('The game could not be downloaded. Check the connection and try again.',
                                       () => location.reload());
    document.body.appendChild(script);
  }

  async function download() {
    if (gameLoaded) return;
    overlay.classList.remove('gone');
    document.getElementById('bar').style.display = 'block';
    retry.style.display = 'none';
    message.textContent = 'Loading…';
    fill.style.width = '0';
    try {
      const response = await fetch(kBundle);
      if (!response.ok) throw new Error('the server answered ' + response.status);
      // With a compressed transfer the header counts other bytes than the stream gives.
      const encoded = response.headers.get('Content-Encoding');
      const total = encoded ? 0 : Number(response.headers.get('Content-Length')) || 0;
      const reader = response.body.getReader();
      const chunks = [];
      let received = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        received += value.length;
        if (total) fill.style.width = Math.min(100, (100 * received) / total) + '%';
      }
      if (total && received !== total) throw new Error('cut short at ' + received + ' of ' + total + ' bytes');
      const data = new Uint8Array(received);
      let at = 0;
      for (const c of chunks) {
        data.set(c, at);
        at += c.length;
      }
      bundle = data.buffer;
      fill.style.width = '100%';
      loadGame();
    } catch (e) {
      showProblem('The game\'s data could not be downloaded (' + e.message + '). Check the connection and try again.',
                  download);
    }
  }

  download();
})();
