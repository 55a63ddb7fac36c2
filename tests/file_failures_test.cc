// Filled in by its unit's work.
