// The program's side of the page's journal: a finished run, as one CSV row, goes to the page's
// script (page/script/journal.js, through boundary.js), which keeps it.
mergeInto(LibraryManager.library, {
  poplab_journal_keep: function (experiment, experimentSize, row, rowSize) {
    Module.poplabImports.journalKeep(UTF8ToString(experiment, experimentSize), UTF8ToString(row, rowSize));
  },
});
