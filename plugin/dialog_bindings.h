#pragma once

// The dialogs the sections open through hooks of the core (the record lists' Modify opens the
// Message/EMail Configuration dialog), bound to their classes. The plug-in binds them when its
// first storage is made; suites that run the sections without the plug-in bind them here.
void BindDialogs();
