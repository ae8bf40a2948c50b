// Tracking label texts.
