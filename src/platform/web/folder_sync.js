// The game's fsync in the page (--js-library): the whole folder is stored in
// IndexedDB (the page's storeFolder hook, folder_store.js) before the call
// returns, and a store that fails in any way makes it fail with ENOSPC, which
// the file services report as a write that could not be made (101). A library
// entry stays a function expression: Emscripten writes its text out as one.
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    if (!FS.getStream(fd)) return {{{ cDefine('EBADF') }}};
    return Asyncify.handleSleep((wakeUp) => {
      Module['page'].storeFolder().then(
        () => wakeUp(0),
        (error) => {
          console.warn(`The game's folder could not be stored: ${error}`);
          wakeUp({{{ cDefine('ENOSPC') }}});
        },
      );
    });
  },
});
