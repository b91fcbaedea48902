// What the page does for the program's host: the clock, sleeping until a key or a time, the
// canvas, the title, and the end of a program. `Module.poplabPage` is the page (shell.html).
mergeInto(LibraryManager.library, {
  poplab_time_of_day: function () {
    return Module.poplabPage.timeOfDay();
  },

  // Unwinds the program's stack back to the browser and resumes it when the page wakes it.
  poplab_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.poplabPage.sleep(ms, function () {
        try {
          wakeUp();
        } catch (e) {
          // The program returned from its main while it ran on from here.
          if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
        }
      });
    });
  },

  poplab_present: function (rgba, height, firstRow, rowCount) {
    Module.poplabPage.present(HEAPU8, rgba, height, firstRow, rowCount);
  },

  poplab_picture_width: function () {
    return Module.poplabPage.pictureWidth;
  },

  poplab_picture_height: function () {
    return Module.poplabPage.pictureHeight;
  },

  poplab_present_picture: function (rgba, width, height, firstRow, rowCount) {
    Module.poplabPage.presentPicture(HEAPU8, rgba, width, height, firstRow, rowCount);
  },

  poplab_set_title: function (title) {
    Module.poplabPage.setTitle(UTF8ToString(title));
  },

  // Once this program has returned, the page starts the next one afresh, with the hand-over
  // record.
  poplab_replace: function (program, handover) {
    Module.poplabPage.replace(UTF8ToString(program), UTF8ToString(handover));
  },

  // The program has returned: the work is over.
  poplab_end: function (status) {
    Module.poplabPage.end(status);
  },
});
