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
  const kSaveFolder = '/data';
  // Written by the build (tools/web/stamp_page.js): its version and the game's files in bytes. The
  // files are asked for by version, so no cache on the way can hand this page another build's game.
  const kVersion = '@WB_BUILD_VERSION@';
  const kSizes = JSON.parse('@WB_BUILD_SIZES@');
  const addressOf = (name) => name + '?v=' + kVersion;

  function showProblem(text, retryAction) {
    overlay.classList.remove('gone');
    document.getElementById('bar').style.display = 'none';
    message.textContent = text;
    retry.style.display = retryAction ? 'inline-block' : 'none';
    retry.onclick = retryAction;
    console.error('waybound: ' + text);
  }

  // A line at the foot of the page for a few seconds; several at once stand one above the other.
  function showNotice(text) {
    const line = document.createElement('div');
    line.textContent = text;
    notice.appendChild(line);
    notice.style.display = 'block';
    setTimeout(() => {
      line.remove();
      if (!notice.firstChild) notice.style.display = 'none';
    }, 8000);
  }

  // The game's options from the address, one per "arg" (?arg=--stats&arg=--msaa&arg=2). Any link can
  // carry them, so only those that leave the progress alone are taken. The tests' hooks (recording, a
  // chosen level, scripted frames) need ?test=1, and a test page keeps its save in memory only: no
  // address reaches the player's save. Each option is [name, takes a value].
  const kPlayerOptions = new Map([['--stats', false], ['--msaa', true]]);
  const kTestOptions = new Map([
    ['--record', true], ['--level', true], ['--level-file', true], ['--seed', true], ['--start', false],
    ['--lay-ways', false], ['--frames', true], ['--frame-time', true], ['--fps', true],
    ['--until-warriors', true], ['--max-draw-calls', true],
  ]);
  const address = new URLSearchParams(location.search);
  const testPage = address.get('test') === '1';
  function takeOptions(given) {
    const taken = [];
    const ignored = [];
    for (let i = 0; i < given.length; ++i) {
      const name = given[i];
      const known = kPlayerOptions.has(name) ? kPlayerOptions : testPage && kTestOptions.has(name) ? kTestOptions : null;
      const value = known && known.get(name) ? given[i + 1] : undefined;
      if (known && known.get(name) && (value === undefined || value.startsWith('--'))) {
        ignored.push(name + ' (no value)');
      } else if (known) {
        taken.push(name);
        if (value !== undefined) taken.push(value);
        i += value !== undefined ? 1 : 0;
      } else {
        // An option's value goes with it.
        const next = given[i + 1];
        ignored.push(next !== undefined && !next.startsWith('--') ? name + ' ' + given[++i] : name);
      }
    }
    return { taken, ignored };
  }
  const options = takeOptions(address.getAll('arg'));
  if (options.ignored.length) {
    const list = options.ignored.join(', ');
    console.warn('waybound: ignored the address\'s options ' + list + ': only ' + [...kPlayerOptions.keys()].join(' and ') +
                 ' are taken from a link' + (testPage ? '' : ' (the tests\' own options need a test page)'));
    showNotice('The link asked for options this page does not take (' + list + '); they were ignored.');
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    showProblem('Waybound needs WebGL 2, which this browser does not offer or has switched off. ' +
                'A current Chrome, Firefox or Safari has it.', null);
    return;
  }

  // The offline copy: this build's worker. A new build on the server is looked for by the page itself,
  // past every cache: a server that gives new files old times answers the browser's own check of the
  // worker with "not modified" for ever.
  const offline = 'serviceWorker' in navigator && window.isSecureContext;
  if (offline) {
    navigator.serviceWorker.register('sw.js?v=' + kVersion).catch((e) => console.warn('waybound: no offline copy: ' + e.message));
  }
  function lookForNewBuild() {
    if (!offline) return;
    fetch('sw.js', { cache: 'no-store' }).then((r) => (r.ok ? r.text() : '')).then((text) => {
      const found = text.match(/const kVersion = '([0-9a-f]{16})'/);
      if (!found || found[1] === kVersion) return;
      console.info('waybound: build ' + found[1] + ' is on the server; this is ' + kVersion);
      return navigator.serviceWorker.register('sw.js?v=' + found[1]).then((registration) => {
        const worker = registration.installing || registration.waiting;
        if (!worker) return;
        worker.addEventListener('statechange', () => {
          if (worker.state === 'activated') showNotice('A new version of the game is ready: it runs from the next start.');
        });
      });
    }).catch((e) => console.info('waybound: no new build looked for: ' + e.message));
  }

  // Each message of the page once per page: a player told twice stops reading.
  const said = new Set();
  function sayOnce(key, log, text) {
    if (said.has(key)) return;
    said.add(key);
    log('waybound: ' + text);
    showNotice(text);
  }

  // IndexedDB holds the save; without it (private browsing) the game plays on and says so once.
  let unsaved = false;
  function noSaves(why) {
    if (unsaved) return;
    unsaved = true;
    console.warn('waybound: progress is not saved: ' + why);
    showNotice('This browser does not let the game keep its progress (private browsing?): playing unsaved.');
  }

  // One saver across the tabs of a browser: the newest tab takes the lock (it read the save last, after
  // the tab the player left had saved on being hidden); a tab that loses it plays on unsaved, so an
  // older tab brought forward never writes its older progress over the newer one.
  const kSaveLock = 'waybound-save';
  let saveLock = 'asking';  // 'held', 'lost' (another tab took it), 'none' (the browser has no locks)
  function takeSaveLock(then) {
    const locks = navigator.locks;
    if (!locks || typeof locks.request !== 'function') {
      saveLock = 'none';
      sayOnce('no-lock', console.warn, 'This browser cannot tell its tabs apart for saving: a game open in a ' +
              'second tab could overwrite this one\'s progress.');
      then();
      return;
    }
    locks.request(kSaveLock, { steal: true }, () => {
      saveLock = 'held';
      then();
      return new Promise(() => {});  // held for the page's life
    }).catch((e) => {
      if (saveLock === 'held') {
        saveLock = 'lost';
        sayOnce('lost-lock', console.info, 'The game was opened in another tab, which saves from now on: this tab ' +
                'plays on unsaved.');
      } else {
        saveLock = 'none';
        sayOnce('no-lock', console.warn, 'The browser refused the save lock (' + e.message + '): a game open in ' +
                'a second tab could overwrite this one\'s progress.');
        then();
      }
    });
  }

  // The data folder's files as names, sizes and times. A tab whose files did not change since they last
  // went to IndexedDB sends nothing: IndexedDB takes a tab's files whenever their times differ from its
  // own, so a tab shown again would put its older save back over a newer one.
  // The game's own folder lock, made at boot: no progress.
  const kLockFile = 'SaveData.lock';
  let carried = null;
  // IDBFS carries one sync at a time; a flush asked for while one runs follows it.
  let syncing = false, flushAgain = false;
  function folderStamp() {
    const parts = [];
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const file = dir + '/' + name;
        const stat = FS.stat(file);
        if (FS.isDir(stat.mode)) walk(file);
        else if (name !== kLockFile) parts.push(file + ':' + stat.size + ':' + new Date(stat.mtime).getTime());
      }
    };
    walk(kSaveFolder);
    return parts.join('|');
  }

  function mountSaves() {
    FS.mkdir(kSaveFolder);
    if (testPage) {
      console.info('waybound: a test page: progress is kept in memory only');
      return;
    }
    if (!window.indexedDB) {
      noSaves('no IndexedDB');
      return;
    }
    Module.addRunDependency('wb-saves');
    takeSaveLock(() => {
      try {
        FS.mount(IDBFS, {}, kSaveFolder);
        FS.syncfs(true, (error) => {
          if (error) noSaves(String(error.message || error));
          carried = folderStamp();
          Module.removeRunDependency('wb-saves');
        });
      } catch (e) {
        noSaves(e.message);
        Module.removeRunDependency('wb-saves');
      }
    });
  }

  let bundle = null;
  let compiled = null;  // the game's WebAssembly module, compiled while it downloads
  let gameLoaded = false;
  let gameRunning = false;

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: options.taken,
    preRun: [mountSaves],
    locateFile: (name) => addressOf(name),
    // The module was compiled by the page as its bytes arrived, beside the bundle's download.
    instantiateWasm(imports, receive) {
      compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => showProblem('The game could not start (' + e.message + '). Try again.', () => location.reload()));
      return {};
    },
    print: (text) => console.log(text),
    // The game's log: its errors begin "error:"; the rest is information, not a fault of the page.
    printErr: (text) => {
      if (!text.startsWith('error:')) {
        console.info(text);
        return;
      }
      console.error(text);
      if (/SaveData\/GameData\.json: .*kept as GameData\.json\.broken-/.test(text))
        sayOnce('broken-save', console.warn, 'Your saved progress could not be read; it was kept aside.');
    },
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
      setTimeout(lookForNewBuild, 1000);  // once the game runs: its start is the player's
    },
    onAbort(what) {
      showProblem('The game stopped (' + what + '). Reload to start again.', () => location.reload());
    },
    // Called by the game after it wrote the save: carries the data folder over to IndexedDB.
    // A write the browser refuses (storage full) leaves the last whole save in IndexedDB; the next
    // pause tries again.
    wbFlushSaves() {
      if (unsaved || testPage || saveLock === 'lost' || saveLock === 'asking') return;
      if (syncing) {
        flushAgain = true;
        return;
      }
      const stamp = folderStamp();
      if (stamp === carried) return;
      syncing = true;
      FS.syncfs(false, (error) => {
        syncing = false;
        if (flushAgain) {
          flushAgain = false;
          setTimeout(() => window.Module.wbFlushSaves());
        }
        if (!error) carried = stamp;
        if (error) sayOnce('write-failed', console.error, 'Your progress could not be saved (' + String(error.message || error) +
                           '); the last save is kept.');
      });
    },
  };

  // Read-only view of the running game, for tests and the console: level, coins, warriors, paused,
  // building and button positions in CSS pixels. Null until the game has booted. On a test page
  // with ?test=1&arg=--record&arg=FILE, recording is the match so far as `sim play --script` replays it (a bug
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
      get saving() { return !unsaved && !testPage && saveLock !== 'lost'; },
      get saveLock() { return saveLock; },
      build: kVersion,
    }),
  });

  // The game's three files at once, one bar over all their bytes: the module compiles as it arrives
  // (streaming), the bundle is kept for the game's loader, the script runs once both are in.
  let downloading = false;
  async function download(fresh) {
    if (gameLoaded || downloading) return;
    downloading = true;
    overlay.classList.remove('gone');
    document.getElementById('bar').style.display = 'block';
    retry.style.display = 'none';
    message.textContent = 'Loading…';
    fill.style.width = '0';
    const total = kSizes['waybound.wasm'] + kSizes['waybound.data'] + kSizes['waybound.js'];
    let received = 0;
    const counted = (n) => {
      received += n;
      fill.style.width = Math.min(100, (100 * received) / total) + '%';
    };
    // Each file's bytes as they arrive; a failure or a body of another length than the build's names the file.
    async function stream(name, take) {
      const response = await fetch(addressOf(name), fresh ? { cache: 'reload' } : {});
      if (!response.ok) throw new Error(name + ': the server answered ' + response.status);
      const reader = response.body.getReader();
      let got = 0;
      for (;;) {
        const { done, value } = await reader.read().catch((e) => {
          throw new Error(name + ' was cut short at ' + got + ' of ' + kSizes[name] + ' bytes (' + e.message + ')');
        });
        if (done) break;
        got += value.length;
        if (got > kSizes[name]) throw new Error(name + ' is longer than this build\'s');
        take(value, got - value.length);
        counted(value.length);
      }
      if (got !== kSizes[name]) throw new Error(name + ' arrived cut short (' + got + ' of ' + kSizes[name] + ' bytes)');
    }
    const data = new Uint8Array(kSizes['waybound.data']);
    const script = new Uint8Array(kSizes['waybound.js']);
    let wasmFailed = null;
    const wasmChunks = new ReadableStream({
      start(controller) {
        stream('waybound.wasm', (chunk) => controller.enqueue(chunk)).then(() => controller.close(), (e) => {
          wasmFailed = e;
          controller.error(e);
        });
      },
    });
    const wasmResponse = new Response(wasmChunks, { headers: { 'Content-Type': 'application/wasm' } });
    const compiling = (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(wasmResponse)
      : wasmResponse.arrayBuffer().then((b) => WebAssembly.compile(b))).catch((e) => { throw wasmFailed || e; });
    try {
      await Promise.all([
        stream('waybound.data', (chunk, at) => data.set(chunk, at)),
        stream('waybound.js', (chunk, at) => script.set(chunk, at)),
        compiling,
      ]);
    } catch (e) {
      downloading = false;
      compiling.catch(() => {});
      showProblem('The game could not be downloaded (' + e.message + '). Check the connection and try again.',
                  () => download(true));
      return;
    }
    bundle = data.buffer;
    compiled = compiling;
    fill.style.width = '100%';
    loadGame(script);
  }

  function loadGame(scriptBytes) {
    gameLoaded = true;
    message.textContent = 'Starting…';
    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([scriptBytes], { type: 'text/javascript' }));
    script.onerror = () => showProblem('The game could not be started. Try again.', () => location.reload());
    document.body.appendChild(script);
  }

  download(false);
})();
