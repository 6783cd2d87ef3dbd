// The page's first module: registers the service worker (sw.js) and, on a
// first visit, waits until the worker serves the page before it loads the
// rest (main.js and what it imports, the game's program), so that each file
// crosses the network once: the worker keeps what it passes on.

// Resolves once the page may load the rest: at once when a worker serves
// it already, when there is none to wait for (no service workers, one
// refused, a worker of an earlier visit that does not serve this load),
// or once the new worker serves the page or has failed.
async function served() {
  const workers = navigator.serviceWorker;
  if (!workers) return;
  let earlier = null;
  try {
    earlier = await workers.getRegistration();
  } catch {
    earlier = null;
  }
  const registering = workers.register('sw.js');
  if (workers.controller || (earlier && earlier.active)) {
    registering.catch(() => {});
    return;
  }
  await new Promise((resolve) => {
    workers.addEventListener('controllerchange', resolve, {once: true});
    registering.then((registration) => {
      const worker = registration.installing || registration.waiting || registration.active;
      if (!worker || worker.state === 'redundant') {
        resolve();
        return;
      }
      worker.addEventListener('statechange', () => {
        if (worker.state === 'redundant') resolve();
      });
    }, resolve);
  });
}

served().then(() => import('./main.js'));
