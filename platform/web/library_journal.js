// The program's side of the page's journal: a finished run, as one CSV row, goes to the page's
// script (journal.js), which keeps it.
mergeInto(LibraryManager.library, {
  poplab_journal_keep: function (experiment, row) {
    var journal = Module.poplabPage && Module.poplabPage.journal;
    if (journal) journal.keep(UTF8ToString(experiment), UTF8ToString(row));
  },
});
