// A resource-only language module: its resources are all it has.
