// The classes of this area of the model.
