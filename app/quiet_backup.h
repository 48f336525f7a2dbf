#pragma once
// The backups that the scheduler starts by itself, at a due time or at the end of the session.

// RunBackup with MainWindow as owner and quiet 1. A quiet run shows no report, so a run that
// fails (any outcome but done, or done with locked files left out), and one whose report could
// not be stored, flashes MainWindow's taskbar button until the user opens the settings dialog.
void RunQuietBackup(int slot);
