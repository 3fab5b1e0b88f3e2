// Placeholder until the operations work lands.
