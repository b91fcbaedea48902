// What the page does for the program's host (see PageBoundary.h): each import hands its
// arguments on to the page's script (Module.poplabImports, from platform/web/script/boundary.js),
// texts as strings, pictures with the program's memory. Only the unwinding of a sleep belongs to
// the runtime, and so is here.
mergeInto(LibraryManager.library, {
  poplab_time_of_day: function () {
    return Module.poplabImports.timeOfDay();
  },

  // Unwinds the program's stack back to the browser and resumes it when the page wakes it.
  poplab_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.poplabImports.sleep(ms, function () {
        try {
          wakeUp();
        } catch (e) {
          // The program returned from its main while it ran on from here.
          if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
        }
      });
    });
  },

  poplab_picture_width: function () {
    return Module.poplabImports.pictureWidth();
  },

  poplab_picture_height: function () {
    return Module.poplabImports.pictureHeight();
  },

  poplab_present_picture: function (rgba, width, height, firstRow, rowCount, left, columnCount) {
    Module.poplabImports.presentPicture(HEAPU8, rgba, width, height, firstRow, rowCount, left, columnCount);
  },

  poplab_fill_picture: function (rgb, width, height) {
    Module.poplabImports.fillPicture(rgb, width, height);
  },

  poplab_set_title: function (title, titleSize) {
    Module.poplabImports.setTitle(UTF8ToString(title, titleSize));
  },

  poplab_screen_text: function (newScreen, title, titleSize, lines, linesSize) {
    Module.poplabImports.screenText(newScreen !== 0, UTF8ToString(title, titleSize), UTF8ToString(lines, linesSize));
  },

  // Once this program has returned, the page starts the next one afresh, with the hand-over
  // record.
  poplab_replace: function (program, programSize, handover, handoverSize) {
    Module.poplabImports.replace(UTF8ToString(program, programSize), UTF8ToString(handover, handoverSize));
  },

  // The program has returned: the work is over.
  poplab_end: function (status) {
    Module.poplabImports.end(status);
  },
});
