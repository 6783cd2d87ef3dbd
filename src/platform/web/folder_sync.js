// The game's fsync in the page: the whole folder is stored in IndexedDB
// (snakeStoreFolder in folder_store.js) before the call returns, and a store
// that fails in any way makes it fail with ENOSPC, which the file services
// report as a write that could not be made (101).
mergeInto(LibraryManager.library, {
    fd_sync__sig: 'ii',
    fd_sync: function (fd) {
        if (!FS.getStream(fd)) return {{{ cDefine('EBADF') }}};
        return Asyncify.handleSleep(function (wakeUp) {
            snakeStoreFolder().then(function () { wakeUp(0); }, function (error) {
                console.warn('The game\'s folder could not be stored: ' + error);
                wakeUp({{{ cDefine('ENOSPC') }}});
            });
        });
    },
});
