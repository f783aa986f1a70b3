// Test helpers shared by every test executable (temporary HOME, await, log capture).
