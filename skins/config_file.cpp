// Placeholder until the skins work lands.
