#pragma once
// The controller the entry points created, for tools and tests linked with the plugin's
// code (not exported from the shipped library).

class Plugin;

Plugin* activePlugin();
