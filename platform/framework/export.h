#pragma once

// Everything of the framework that the plug-in and the host share is exported from its one
// shared library, so that both see the same types (the archive exception above all).
#define FW_API __attribute__((visibility("default")))
