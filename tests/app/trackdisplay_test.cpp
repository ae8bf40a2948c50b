// Tracking label text tests.
