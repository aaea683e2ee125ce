// placeholder until the transforms land
